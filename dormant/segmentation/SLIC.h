#pragma once

#include <cstdint>
#include <vector>

/** The storage of a second superpixel method: a picture height, three flat buffers and three
    buffers of rows (height rows each once filled). No segmentation of its own exists; the object
    only holds its buffers and frees them when it goes.
*/
class SLIC
{
public:
    /** Empty buffers for a picture of the given height (a negative height counts as 0). */
    explicit SLIC (int height = 0) noexcept;
    virtual ~SLIC();

    SLIC (const SLIC&) = delete;
    SLIC& operator= (const SLIC&) = delete;

    std::int32_t height = 0;
    std::vector<double> flatBuffers[3];
    std::vector<std::vector<double>> rowBuffers[3];
};
