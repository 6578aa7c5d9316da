/*
 * Draws the generated pictures group by group and hands each to a Sink, which stands for one of
 * two destinations. With a pack attached, pictures and thumbnails are encoded and collected in
 * memory, and the output file is written once at the end; with no pack, reduced copies are pasted
 * into contact sheets and saved as PNGs along the way. The four add functions share one pattern:
 * make the picture, stop on a null handle, then branch on the Sink's mode. Their false result
 * becomes exit code 1, while wrong arguments give 2.
 */
#include "Contents.h"
#include "Encoding.h"
#include "Materials.h"
#include "PackWriter.h"

#include "imaging/assetpack/AssetPackFormat.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"

#include <iostream>

/*  morvane-assetpack <output.bin>
        Draws the papers, washes, blooms and new-project papers with their thumbnails and writes
        the asset pack.
    morvane-assetpack --preview <folder>
        Writes every generated picture as a PNG into the folder instead, for looking at.
*/

namespace
{
    /** Receives each generated picture: either into the pack or into a preview folder. */
    struct Sink
    {
        // Not owned, and also the mode switch: null means preview. Whoever sets it must keep the
        // writer alive for as long as the Sink is used.
        AssetPackWriter* pack = nullptr;
        juce::File previewFolder;

        bool add (const juce::String& group, const juce::String& storedName, const juce::MemoryBlock& bytes)
        {
            // An empty block is taken as a failed encoding. Stopping here keeps a zero-length
            // entry out of the pack and names the picture that failed.
            if (bytes.isEmpty())
            {
                std::cerr << "morvane-assetpack: could not encode " << storedName << "\n";
                return false;
            }

            if (pack != nullptr)
                pack->addEntry (group, storedName, bytes);

            return true;
        }

        // Takes the bare name and appends the extension itself. The result is true only when the
        // whole file was written.
        bool preview (const juce::String& name, const juce::MemoryBlock& png)
        {
            return AtomicFileWriter::write (NativePath::child (previewFolder, name + ".png"),
                                            [&png] (juce::OutputStream& out) { return out.write (png.getData(), png.getSize()); }).wasOk();
        }

        bool isPreview() const { return pack == nullptr; }
    };

    /** Previews: a picture reduced by an integer factor, or a part of it, copied into a sheet. */
    void pasteReduced (const KwImageRgbaBytes& picture, int factor, int srcX, int srcY, int w, int h,
                       KwImageRgbaBytes& sheet, int dstX, int dstY)
    {
        // Each sheet pixel is the average of a factor x factor block of the picture, so a w x h
        // paste reads w * factor by h * factor source pixels: 250 x 166 at factor 6 covers 1500 x
        // 996. Factor 1 is a plain copy. The caller picks a source rectangle that lies inside the
        // picture, as only the destination is checked here.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                int sums[4] {};
                for (int j = 0; j < factor; ++j)
                    for (int i = 0; i < factor; ++i)
                    {
                        const auto c = picture.getPixel (srcX + x * factor + i, srcY + y * factor + j);
                        sums[0] += PixelColour::red (c); sums[1] += PixelColour::green (c); sums[2] += PixelColour::blue (c);
                    }
                const int n = factor * factor;
                // Pixels that fall outside the sheet are dropped, so a paste may overhang its
                // edge. The division rounds down and the result is written opaque, whatever the
                // alpha of the source.
                if (sheet.contains (dstX + x, dstY + y))
                    sheet.setPixel (PixelColour::pack (255, sums[0] / n, sums[1] / n, sums[2] / n), dstX + x, dstY + y);
            }
    }

    bool addPapers (Sink& sink)
    {
        for (int i = 0; i < AssetContents::numPapers; ++i)
        {
            const auto name = AssetContents::paperName (i);
            auto paper = AssetGen::makePaper (i, AssetContents::paperWidth, AssetContents::paperHeight);

            if (paper == nullptr)
                return false;

            if (sink.isPreview())
            {
                // The left half shows a 600 x 400 part at full size, to judge the grain; the right
                // half shows 3000 x 2000 pixels reduced by 5, to judge the overall look. Each
                // paper gets its own sheet.
                KwImageRgbaBytes sheet (1200, 400);
                sheet.fill (PixelColour::pack (255, 255, 255, 255));
                pasteReduced (*paper, 1, 1000, 800, 600, 400, sheet, 0, 0);
                pasteReduced (*paper, 5, 0, 0, 600, 400, sheet, 600, 0);
                if (! sink.preview (name, AssetEncoding::encodePng (sheet)))
                    return false;
                continue;
            }

            if (! sink.add (AssetContents::texturesGroup, "Textures\\" + name + ".jpg",
                                               AssetEncoding::encodeJpeg (*paper, AssetContents::jpegQuality)))
                return false;
        }

        return true;
    }

    bool addScrapbookPapers (Sink& sink)
    {
        // Four columns by two rows of 252 x 170 cells. The pasted pictures are 250 x 166, which
        // leaves white gaps of 2 and 4 pixels. Index 5 lands in column 1, row 1, so at (252, 170).
        KwImageRgbaBytes sheet (4 * 252, 2 * 170);
        sheet.fill (PixelColour::pack (255, 255, 255, 255));

        for (int i = 0; i < AssetContents::numScrapbookPapers; ++i)
        {
            const auto name = AssetContents::scrapbookName (i);
            auto paper = AssetGen::makeScrapbookPaper (i, AssetContents::scrapbookWidth, AssetContents::scrapbookHeight);
            // A null paper is turned into a null thumbnail, so the single test below catches both
            // a failed drawing and a failed thumbnail. The thumbnail is made in preview mode too,
            // although the sheet does not show it.
            auto thumb = paper != nullptr ? AssetEncoding::squareThumbnail (*paper, AssetContents::thumbnailSize)
                                          : KwRef<KwImageRgbaBytes>();

            if (thumb == nullptr)
                return false;

            if (sink.isPreview())
            {
                pasteReduced (*paper, 6, 0, 0, 250, 166, sheet, (i % 4) * 252, (i / 4) * 170);
                continue;
            }

            if (! sink.add (AssetContents::scrapbookGroup, "ScrapbookPapers\\" + name + ".jpg",
                            AssetEncoding::encodeJpeg (*paper, AssetContents::jpegQuality))
                || ! sink.add (AssetContents::scrapbookThumbsGroup, "Thumbnails\\ScrapbookPapers\\" + name + ".jpg",
                               AssetEncoding::encodeJpeg (*thumb, AssetContents::jpegQuality)))
                return false;
        }

        // In pack mode this is true at once and the blank sheet is discarded; in preview mode the
        // result is that of saving the finished sheet.
        return ! sink.isPreview() || sink.preview ("scrapbook-papers", AssetEncoding::encodePng (sheet));
    }

    bool addWashes (Sink& sink)
    {
        // Room for 42 washes. A further one would start at y = 1190, just below the sheet, and
        // pasteReduced would drop all of its pixels, so more washes need more rows here.
        KwImageRgbaBytes sheet (6 * 252, 7 * 170);
        sheet.fill (PixelColour::pack (255, 255, 255, 255));
        int cell = 0;

        for (const auto& name : AssetContents::washNames())
        {
            auto wash = AssetGen::makeWash (name, AssetContents::washWidth, AssetContents::washHeight);
            auto thumb = wash != nullptr ? AssetEncoding::squareThumbnail (*wash, AssetContents::thumbnailSize)
         : KwRef<KwImageRgbaBytes>();

            if (thumb == nullptr)
                return false;

            if (sink.isPreview())
            {
                pasteReduced (*wash, 6, 0, 0, 250, 166, sheet, (cell % 6) * 252, (cell / 6) * 170);
                // The first four washes also get a full-size 500 x 400 detail, since reduction by
                // 6 averages the fine grain away.
                if (cell < 4)
                {
                    KwImageRgbaBytes crop (500, 400);
                    pasteReduced (*wash, 1, 500, 300, 500, 400, crop, 0, 0);
                    sink.preview ("wash-" + name + "-crop", AssetEncoding::encodePng (crop));
                }
                ++cell;
                continue;
            }

            if (! sink.add (AssetContents::washesGroup, "Washes\\" + name + ".jpg", AssetEncoding::encodeJpeg (*wash, AssetContents::jpegQuality))
                || ! sink.add (AssetContents::washThumbsGroup, "Thumbnails\\Washes\\" + name + ".jpg", AssetEncoding::encodeJpeg (*thumb, AssetContents::jpegQuality)))
                return false;
        }

        return ! sink.isPreview() || sink.preview ("washes", AssetEncoding::encodePng (sheet));
    }

    bool addBlooms (Sink& sink)
    {
        // Room for 30 blooms, laid out like the washes: cell 7 goes to column 1, row 1.
        KwImageRgbaBytes sheet (6 * 252, 5 * 170);
        sheet.fill (PixelColour::pack (255, 255, 255, 255));
        int cell = 0;

        for (const int number : AssetContents::bloomNumbers())
        {
            const auto name = AssetContents::bloomName (number);
            auto bloom = AssetGen::makeBloom (number, AssetContents::washWidth, AssetContents::washHeight);
            auto thumb = bloom != nullptr ? AssetEncoding::squareThumbnail (*bloom, AssetContents::thumbnailSize)
          : KwRef<KwImageAlphaByte>();

            if (thumb == nullptr)
                return false;

            if (sink.isPreview())
            {
                // pasteReduced reads colour pixels, so the single-channel mask is converted first.
                // The pack and the full-size previews below encode the mask itself as a grey PNG.
                KwImageRgbaBytes rgba (bloom->getWidth(), bloom->getHeight());
                rgba.setFromMask (*bloom);
                pasteReduced (rgba, 6, 0, 0, 250, 166, sheet, (cell % 6) * 252, (cell / 6) * 170);
                if (cell < 2)
                    sink.preview (name, AssetEncoding::encodeGreyPng (*bloom));
                ++cell;
                continue;
            }

            if (! sink.add (AssetContents::bloomsGroup, "Blooms\\" + name + ".png", AssetEncoding::encodeGreyPng (*bloom))
                || ! sink.add (AssetContents::bloomThumbsGroup, "Thumbnails\\Blooms\\" + name + ".png", AssetEncoding::encodeGreyPng (*thumb)))
                return false;
        }

        return ! sink.isPreview() || sink.preview ("blooms", AssetEncoding::encodePng (sheet));
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (NativePath::toText (argv[i]));

    if (args.size() == 2 && args[0] == "--preview")
    {
        Sink sink;
        sink.previewFolder = NativePath::resolve (args[1]);

        // The folder has to exist before the first picture is saved. The chain stops at the first
        // failure, and previews already written stay in the folder.
        if (! NativePath::createFolder (sink.previewFolder) || ! addPapers (sink) || ! addWashes (sink) || ! addBlooms (sink)
            || ! addScrapbookPapers (sink))
        {
            std::cerr << "morvane-assetpack: preview failed\n";
            return 1;
        }

        return 0;
    }

    // A leading dash is refused so that an incomplete or mistyped option does not become the name
    // of the output file: "--preview" without a folder ends here with code 2.
    if (args.size() != 1 || args[0].startsWith ("-"))
    {
        std::cerr << "usage: morvane-assetpack <output.bin> | --preview <folder>\n";
        return 2;
    }

    AssetPackWriter pack (AssetPackFormat::currentVersion);
    Sink sink;
    // Attaching the writer is what switches the Sink from preview to pack mode.
    sink.pack = &pack;

    // Group order: textures, washes, wash thumbnails, blooms, bloom thumbnails, then the
    // new-project papers and their thumbnails.
    for (const auto& group : { AssetContents::texturesGroup, AssetContents::washesGroup, AssetContents::washThumbsGroup,
                               AssetContents::bloomsGroup, AssetContents::bloomThumbsGroup,
                               AssetContents::scrapbookGroup, AssetContents::scrapbookThumbsGroup })
        pack.addGroup (group);

    // So far everything is held in memory, so a failure here leaves an existing output file as it
    // was.
    if (! addPapers (sink) || ! addWashes (sink) || ! addBlooms (sink) || ! addScrapbookPapers (sink))
        return 1;

    const auto target = NativePath::resolve (args[0]);

    // An empty File is refused before any writing is tried. The message repeats the argument as
    // the user typed it, not the resolved path.
    if (target == juce::File() || ! pack.writeTo (target))
    {
        std::cerr << "morvane-assetpack: could not write " << NativePath::toBytes (args[0]) << "\n";
        return 1;
    }

    return 0;
}
