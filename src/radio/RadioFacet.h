#pragma once
// A facet of one Radio: its connection, its keep-alive, its line dispatch, its status readers, its
// streams or its commands of one kind. A facet is made and unmade with the Radio that holds it, so
// it names its session by reference; whatever it leaves behind a call (a queued step, a timer's
// handler, a main-queue task) holds the Radio itself, weakly where a released session must do
// nothing. A room that keeps a facet keeps it through the Radio's own pointer, which it shares:
//
//     std::weak_ptr<RadioProfileCommands> profiles(std::shared_ptr<RadioProfileCommands>(
//         radio, &radio->profiles()));
namespace vm {

class Radio;

class RadioFacet {
public:
    RadioFacet(const RadioFacet&) = delete;
    RadioFacet& operator=(const RadioFacet&) = delete;

protected:
    explicit RadioFacet(Radio& radio) : radio_(radio) {}
    ~RadioFacet() = default;

    Radio& radio_;
};

}  // namespace vm
