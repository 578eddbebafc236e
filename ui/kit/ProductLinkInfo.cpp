/*
 * Builds the addresses on the maker's site that the panel opens: the manual, the edition page and
 * the feedback form. It launches an address only after isSiteUrl accepts it. The go links put
 * "en/" before "go/" for English. The feedback link appends the product's slug, version and
 * edition, the operating system and the host as query parameters, and makeFeedbackUrl fills in the
 * interface language and this machine's system itself.
 */
#include "ui/kit/ProductLinkInfo.h"

#include "core/InterfaceLanguage.h"

namespace vf::ui
{
bool isSiteUrl(const juce::URL& url)
{
    const auto text = url.toString(true);
    // The test runs on the text together with its parameters, so the query that buildFeedbackUrl
    // adds must also pass the character rule below.
    if (!text.startsWith(siteBase))
        return false;
    // The platform's browser launch goes through a shell: allow only characters that cannot
    // change what it runs.
    return text.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~/?&=%+:");
}

void openSiteUrl(const juce::URL& url)
{
    if (isSiteUrl(url))
        url.launchInDefaultBrowser();
}
} // namespace vf::ui

juce::URL buildGoUrl(const juce::String& path, bool english)
{
    return juce::URL(juce::String(vf::ui::siteBase) + (english ? "en/go/" : "go/") + path);
}

juce::URL makeManualUrl(const ProductLinkInfo& info, bool english)
{
    return buildGoUrl(info.slug + "-manual", english);
}

juce::URL makeEditionUrl(const ProductLinkInfo& info, bool english)
{
    return buildGoUrl(info.slug + "-zindra", english);
}

juce::URL buildFeedbackUrl(const ProductLinkInfo& info, bool english, const juce::String& operatingSystemName,
                           const juce::String& hostName)
{
    return juce::URL(juce::String(vf::ui::siteBase) + (english ? "en/feedback/" : "feedback/"))
        .withParameter("p", info.slug)
        .withParameter("v", info.version)
        .withParameter("ed", info.edition)
        .withParameter("os", operatingSystemName)
        .withParameter("host", hostName);
}

juce::URL makeFeedbackUrl(const ProductLinkInfo& info, const juce::String& hostName)
{
    return buildFeedbackUrl(info, useEnglish(), juce::SystemStats::getOperatingSystemName(), hostName);
}
