#include "gui/EmbeddedImages.h"

#include <K407Resources.h>

namespace LAFs
{
juce::Image embeddedImage (const juce::String& fileName)
{
    for (int i = 0; i < K407Resources::namedResourceListSize; ++i)
    {
        if (fileName == K407Resources::originalFilenames[i])
        {
            int size = 0;
            const auto* data = K407Resources::getNamedResource (K407Resources::namedResourceList[i], size);
            return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
        }
    }

    return {};
}
} // namespace LAFs
