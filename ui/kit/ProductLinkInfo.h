#pragma once

#include <juce_core/juce_core.h>

/** What the web link builders need to know of the product; the panel fills it. */
struct ProductLinkInfo
{
    juce::String slug;    // "viren-flux"
    juce::String version; // "1.0.0"
    juce::String edition; // empty in this product
};

namespace vf::ui
{
/** The maker's site. Fixed at build time: no file, state or environment changes where a link
    goes. */
inline constexpr const char* siteBase = "https://www.ombrivale.com/";

/** Whether the default launcher may open the address: an https address on the maker's site made
    only of characters that need no quoting. */
bool isSiteUrl(const juce::URL& url);

/** The default launcher of links and badges: opens site addresses in the default browser and
    ignores anything else. */
void openSiteUrl(const juce::URL& url);
} // namespace vf::ui

juce::URL buildGoUrl(const juce::String& path, bool english);
juce::URL makeManualUrl(const ProductLinkInfo& info, bool english);
juce::URL makeEditionUrl(const ProductLinkInfo& info, bool english);
juce::URL buildFeedbackUrl(const ProductLinkInfo& info, bool english, const juce::String& operatingSystemName,
                           const juce::String& hostName);
/** The feedback form in the interface language, naming this machine's operating system. */
juce::URL makeFeedbackUrl(const ProductLinkInfo& info, const juce::String& hostName);
