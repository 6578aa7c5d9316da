// Feeds arbitrary bytes to the reader of the image file an editor's plug-in hands over.
#include "FuzzTarget.h"

#include "document/HostImageExchange.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    std::vector<std::uint8_t> copy (data, data + size);
    HostExchangeFile file (fmemopen (copy.data(), copy.size(), "rb"));
    HostImageExchange::HostPicture picture;

    if (HostImageExchange::readImage (file, picture))
        HostImageExchange::buildWriteBackBlock (picture.record, *picture.picture, picture.selection.get());

    return 0;
}
