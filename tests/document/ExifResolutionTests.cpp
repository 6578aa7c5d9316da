/*
 * Checks that Exif resolution values become dots per inch, first by handing the reader a bare
 * payload in memory, then by writing a JPEG with the same kind of payload and opening it. The
 * first test covers the units and both byte orders; the second shows that the opener passes the
 * converted values on.
 */
#include "DocumentFixtures.h"
#include "document/ExifResolution.h"
#include "document/PictureOpener.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace DocumentFixtures;

TEST (ExifResolution, TheUnitDecidesWhatTheValuesMean)
{
    // ResolutionUnit: 0 here means no tag (inches), 2 inches, 3 centimetres, 1 no unit at all.
    struct Case { std::uint32_t x, y; int unit; bool bigEndian; double dpiX, dpiY; };
    const Case cases[] = {
        { 300, 150, 0, false, 300.0, 150.0 },
        { 300, 150, 2, true,  300.0, 150.0 },
        { 609, 609, 3, false, 609 * 2.54, 609 * 2.54 },   // a 1,546.86-dpi scan
        { 118, 0,   3, true,  118 * 2.54, 0.0 },
        { 300, 300, 1, false, 0.0, 0.0 },                  // a pixel aspect only: no resolution
        { 300, 300, 7, false, 300.0, 300.0 },              // an unknown unit: taken as inches
    };

    for (const auto& c : cases)
    {
        const auto payload = exifPayload (1, c.x, c.y, c.bigEndian, c.unit);
        const auto values = ExifResolution::readFromPayload (payload.data(), payload.size());
        EXPECT_DOUBLE_EQ (values.x, c.dpiX) << c.x << " unit " << c.unit;
        EXPECT_DOUBLE_EQ (values.y, c.dpiY) << c.y << " unit " << c.unit;
    }
}

TEST (ExifResolution, APictureScannedInCentimetresOpensWithItsDotsPerInch)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("scan.jpg");
    ASSERT_TRUE (writeJpeg (*quadrants (32, 16), jpegMarkers (exifPayload (1, 609, 609, false, 3)), file));

    const auto opened = PictureOpener::open (file);
    ASSERT_NE (opened.fullSize, nullptr);
    // The opener's resolution is compared as a float, and 609 x 2.54 = 1546.86 has no exact float,
    // so a hundredth is allowed here where the first test compares doubles closely.
    EXPECT_NEAR (opened.dpiX, 1546.86f, 0.01f);
    EXPECT_NEAR (opened.dpiY, 1546.86f, 0.01f);
}
