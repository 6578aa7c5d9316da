// morvane-render: paints a picture with the Watercolor or TwoTone effect.
//
//   morvane-render [--seed N] [--preset FILE.pre] [--effect Watercolor|TwoTone] [--thumbnail SIZE] INPUT OUTPUT
//   morvane-render --write-styles FOLDER
//
// INPUT is rendered at full resolution with the preset's settings (or the defaults) and OUTPUT
// is written by its extension (.jpg or .png). --thumbnail crops the centre square of the result
// and reduces it to SIZE x SIZE. --write-styles writes the built-in styles' .pre files into
// FOLDER/Watercolor and FOLDER/TwoTone. Any failure prints a message and exits non-zero.

#include "imaging/stored/XmlText.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/pixels/ImageTransforms.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/stored/KwPropertySet.h"
#include "imaging/filters/Resample.h"
#include "layers/BuiltInStyles.h"
#include "layers/TwoTone.h"
#include "layers/Watercolor.h"

#include <cstdio>
#include <memory>

namespace
{
    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "morvane-render: %s\n", message.toRawUTF8());
        return 1;
    }

    int usage()
    {
        std::fprintf (stderr, "usage: morvane-render [--seed N] [--preset FILE.pre] [--effect Watercolor|TwoTone] "
                              "[--thumbnail SIZE] INPUT OUTPUT\n"
                              "       morvane-render --write-styles FOLDER\n");
        return 2;
    }

    int writeStyles (const juce::File& folder)
    {
        for (auto effect : { StyleEffect::watercolor, StyleEffect::twoTone })
        {
            const juce::File sub = folder.getChildFile (effect == StyleEffect::twoTone ? "TwoTone" : "Watercolor");
            int count = 0;
            const BuiltInStyle* styles = getBuiltInStyles (effect, count);

            for (int i = 0; i < count; ++i)
            {
                const juce::String text = createBuiltInStylePlist (effect, styles[i]);
                if (! installBuiltInPresetFile (sub, getBuiltInStyleName (styles[i].number) + ".pre",
                                                text.toRawUTF8(), text.getNumBytesAsUTF8()))
                    return fail ("cannot write into " + sub.getFullPathName());
            }
        }

        return 0;
    }

    KwRef<KwImageRgbaBytes> centreThumbnail (const KwImageRgbaBytes& picture, int size)
    {
        const int side = juce::jmin (picture.getWidth(), picture.getHeight());
        auto square = KwImageRgbaBytes::create (side, side);

        if (square == nullptr)
            return {};

        const float left = static_cast<float> ((picture.getWidth() - side) / 2);
        const float top = static_cast<float> ((picture.getHeight() - side) / 2);
        const KwFloatRect source (left, top, left + static_cast<float> (side - 1), top + static_cast<float> (side - 1));
        copyRectFrom (*square, picture, source, 0.0f, 0.0f);

        constexpr int areaAverage = 3;
        if (! resize (*square, size, size, areaAverage))
            return {};

        return square;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.size() == 2 && args[0] == "--write-styles")
        return writeStyles (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));

    juce::String effectName = "Watercolor";
    juce::String presetPath;
    std::uint64_t seed = 1;
    int thumbnailSize = 0;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const juce::String& a = args[i];
        const bool hasValue = i + 1 < args.size();

        if (a == "--seed" && hasValue)               seed = static_cast<std::uint64_t> (args[++i].getLargeIntValue());
        else if (a == "--preset" && hasValue)        presetPath = args[++i];
        else if (a == "--effect" && hasValue)        effectName = args[++i];
        else if (a == "--thumbnail" && hasValue)     thumbnailSize = args[++i].getIntValue();
        else if (a.startsWith ("--"))                return usage();
        else                                         positional.add (a);
    }

    if (positional.size() != 2 || (effectName != "Watercolor" && effectName != "TwoTone")
         || thumbnailSize < 0 || thumbnailSize > 4096)
        return usage();

    const juce::File cwd = juce::File::getCurrentWorkingDirectory();
    const juce::File inputFile = cwd.getChildFile (positional[0]);
    const juce::File outputFile = cwd.getChildFile (positional[1]);

    if (! outputFile.hasFileExtension ("jpg;jpeg;png"))
        return fail ("the output must end in .jpg or .png: " + outputFile.getFullPathName());

    std::unique_ptr<Watercolor> layer;
    if (effectName == "TwoTone")
        layer = std::make_unique<TwoTone>();
    else
        layer = std::make_unique<Watercolor>();

    if (presetPath.isNotEmpty())
    {
        const juce::File presetFile = cwd.getChildFile (presetPath);
        auto xml = XmlText::parseFile (presetFile);
        KwPropertySet preset;

        if (xml == nullptr || ! preset.loadFromPlistXml (*xml))
            return fail ("cannot read the preset " + presetFile.getFullPathName());

        layer->loadSettings (preset, {});
    }

    auto input = loadPictureFile (inputFile);
    if (input == nullptr || ! input->isValid())
        return fail ("cannot read the picture " + inputFile.getFullPathName());

    layer->setRenderSeed (seed);

    LayerRenderContext context;
    context.input = input.get();
    context.base = input.get();
    context.scale = static_cast<float> (juce::jmax (input->getWidth(), input->getHeight())) / 1024.0f;

    KwImageRgbaBytes* painted = layer->getOutput (context);
    if (painted == nullptr || ! painted->isValid())
        return fail ("the render failed (out of memory?)");

    KwRef<KwImageRgbaBytes> result = KwRef<KwImageRgbaBytes>::share (painted);
    layer.reset();
    input.reset();

    if (thumbnailSize > 0)
    {
        result = centreThumbnail (*result, thumbnailSize);
        if (result == nullptr)
            return fail ("cannot make the thumbnail");
    }

    juce::Image image;
    toImage (*result, image);
    result.reset();

    if (image.isNull() || ! writeImageToFile (image, outputFile))
        return fail ("cannot write " + outputFile.getFullPathName());

    return 0;
}
