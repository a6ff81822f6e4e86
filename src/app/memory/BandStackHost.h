#pragma once
// What the band-stack room needs of the application's controller: the folder of the data files
// and the debug switch. Main thread only.
#include <string>

namespace vm {

class BandStackHost {
public:
    virtual ~BandStackHost() = default;

    virtual std::string dataFilesFolder() const = 0;
    virtual bool debugEnabled() const = 0;
};

}  // namespace vm
