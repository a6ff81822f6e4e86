#pragma once
// The harnesses of the fuzz program (FuzzProgram.cpp), one a file: each takes one input and aborts
// on a fault it finds in the code under test.
#include <cstddef>
#include <cstdint>

namespace vm::fuzz {

int audioPayload(const std::uint8_t* data, std::size_t size);
int catLines(const std::uint8_t* data, std::size_t size);
int discovery(const std::uint8_t* data, std::size_t size);
int fftIntake(const std::uint8_t* data, std::size_t size);
int tileIntake(const std::uint8_t* data, std::size_t size);
int doroLinkMessages(const std::uint8_t* data, std::size_t size);
int keyedArchive(const std::uint8_t* data, std::size_t size);
int knobBytes(const std::uint8_t* data, std::size_t size);
int links(const std::uint8_t* data, std::size_t size);
int loginRedirect(const std::uint8_t* data, std::size_t size);
int memories(const std::uint8_t* data, std::size_t size);
int preferences(const std::uint8_t* data, std::size_t size);
int radioLines(const std::uint8_t* data, std::size_t size);
int soundFiles(const std::uint8_t* data, std::size_t size);
int vitaRouting(const std::uint8_t* data, std::size_t size);

}  // namespace vm::fuzz
