#pragma once

#include <cstddef>
#include <cstdint>

/** The entry point libFuzzer calls with each input; every fuzz target defines it. */
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
