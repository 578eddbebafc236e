/*
 * Tests the header links and edition badges by clicking, dragging and hovering in a real host
 * window, with a RecordingLauncher put in place of the browser. LinksTest puts one HeaderLink on a
 * WidgetBoard; its URL factory builds the manual address. The WebLinks tests check the manual,
 * edition and feedback addresses, and check which URLs the site test rejects. BadgesTest routes
 * the board's paint-over, mouse-down and mouse-move callbacks into an EditionBadgeRegistry and
 * records each handleClick result in clicks. TearDown removes those callbacks.
 */
#include "core/InterfaceLanguage.h"
#include "support/UiTestHost.h"
#include "ui/WidgetBoard.h"
#include "ui/kit/EditionBadgeRegistry.h"
#include "ui/kit/HeaderLink.h"
#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/ProductLinkInfo.h"

#include <gtest/gtest.h>

using ombrivale::hardware::HeaderLink;
using vf::test::WidgetBoard;

namespace
{
// One product value that every test in this file uses for building and comparing addresses.
const ProductLinkInfo product{"viren-flux", "1.0.0", {}};
const juce::String base(vf::ui::siteBase);

/** Stands in for the browser: no test ever starts one. */
struct RecordingLauncher
{
    std::vector<juce::URL> opened;
    // Each call of the returned function adds its URL to opened, in call order, so a test can
    // count launches and inspect them.
    std::function<void(const juce::URL&)> launcher() { return [this](const juce::URL& u) { opened.push_back(u); }; }
};

/** URLs compare by address and by query names and values (JUCE writes an empty value without "="). */
void expectSameUrl(const juce::URL& a, const juce::URL& b)
{
    EXPECT_EQ(a.toString(false), b.toString(false));
    EXPECT_EQ(a.getParameterNames(), b.getParameterNames());
    EXPECT_EQ(a.getParameterValues(), b.getParameterValues());
}

class LinksTest : public ::testing::Test
{
protected:
    vf::test::UiTestHost host;
    WidgetBoard* board = nullptr;
    HeaderLink* link = nullptr; // 100 x 20 at (50, 40)
    RecordingLauncher browser;

    void SetUp() override
    {
        OmbrivaleTheme::loadPanelTypefaces();
        // show keeps ownership of the board inside the host; the fixture keeps only a plain
        // pointer to it.
        board = &host.show(std::make_unique<WidgetBoard>(300, 120));
        // The factory runs each time it is called, so the language comes from useEnglish() at that
        // moment and not when the link is built.
        link = &board->place(std::make_unique<HeaderLink>("manual-link", "Manual", [] { return makeManualUrl(product, useEnglish()); }),
                             {50, 40, 100, 20});
        // Replaces the launcher so that a click records the URL instead of opening anything.
        link->launcher = browser.launcher();
        // Runs the host's message loop so the board is shown and laid out before any test acts on
        // it.
        host.pump(30);
    }
};
} // namespace

TEST_F(LinksTest, ARealClickOpensOneUrl)
{
    EXPECT_EQ(link->getComponentID(), "manual-link");
    EXPECT_EQ(link->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));

    host.click("manual-link");
    ASSERT_EQ(browser.opened.size(), 1u);
    expectSameUrl(browser.opened[0], makeManualUrl(product, useEnglish()));
    // The address produced by a real click must also pass the site check that the launcher relies
    // on.
    EXPECT_TRUE(vf::ui::isSiteUrl(browser.opened[0]));
}

TEST_F(LinksTest, DragsAreNotClicks)
{
    const juce::Point<float> inside(70.0f, 50.0f);

    // Out of the link and back in before the release: dragged beyond the click tolerance.
    host.press(inside);
    host.dragTo({70.0f, 100.0f});
    host.dragTo(inside);
    host.release(inside);
    // Within the link, further than the tolerance.
    host.drag(inside, inside.translated(40.0f, 0.0f));
    // Released outside.
    host.drag(inside, {250.0f, 100.0f});
    // A small wobble within the tolerance is still a click.
    EXPECT_TRUE(browser.opened.empty());
    // Only this small drag may count, so a total of one launch also shows that none of the three
    // earlier gestures opened anything.
    host.drag(inside, inside.translated(2.0f, 0.0f), 2);
    EXPECT_EQ(browser.opened.size(), 1u);
}

TEST_F(LinksTest, HoverChangesTheColourAndAnEmptyFactoryIsInert)
{
    host.move("manual-link");
    EXPECT_TRUE(link->isHovered());
    host.move({250.0f, 100.0f});
    EXPECT_FALSE(link->isHovered());

    // An empty UrlFactory: clicking the link opens nothing, even though it has a working launcher.
    auto& inert = board->place(std::make_unique<HeaderLink>("inert-link", "Feedback", HeaderLink::UrlFactory{}), {50, 80, 100, 20});
    inert.launcher = browser.launcher();
    host.click("inert-link");
    EXPECT_TRUE(browser.opened.empty());
}

TEST(WebLinks, AddressesInBothLanguages)
{
    // Passing false gives the path with no language prefix, and true adds "en/". BadgesTest maps
    // false to the Japanese link.
    EXPECT_EQ(makeManualUrl(product, false).toString(true), base + "go/viren-flux-manual");
    EXPECT_EQ(makeManualUrl(product, true).toString(true), base + "en/go/viren-flux-manual");
    EXPECT_EQ(makeEditionUrl(product, false).toString(true), base + "go/viren-flux-zindra");
    EXPECT_EQ(makeEditionUrl(product, true).toString(true), base + "en/go/viren-flux-zindra");

    for (bool english : {false, true})
    {
        // The host value contains a space, "&" and "/" to show that query values are escaped.
        const auto url = buildFeedbackUrl(product, english, "Windows 11", "Big Host & Co/2");
        EXPECT_EQ(url.toString(false), base + (english ? "en/feedback/" : "feedback/"));
        EXPECT_EQ(url.getParameterNames(), juce::StringArray({"p", "v", "ed", "os", "host"}));
        EXPECT_EQ(url.getParameterValues(), juce::StringArray({"viren-flux", "1.0.0", "", "Windows 11", "Big Host & Co/2"}));
        const auto text = url.toString(true);
        // Everything after "host=" must be free of raw space, "&" and "/".
        EXPECT_FALSE(text.fromFirstOccurrenceOf("host=", false, false).containsAnyOf(" &/")) << text; // encoded
        EXPECT_TRUE(vf::ui::isSiteUrl(url)) << text;
    }
    // makeFeedbackUrl must equal building the URL with the current interface language and the
    // system's OS name.
    expectSameUrl(makeFeedbackUrl(product, "Host"),
                  buildFeedbackUrl(product, useEnglish(), juce::SystemStats::getOperatingSystemName(), "Host"));
}

TEST(WebLinks, TheDefaultLauncherOpensOnlyTheSite)
{
    EXPECT_TRUE(base.startsWith("https://"));
    EXPECT_TRUE(base.endsWith("/"));
    // The same host over plain http is rejected, so the scheme is part of the check.
    EXPECT_FALSE(vf::ui::isSiteUrl(juce::URL("http://" + base.fromFirstOccurrenceOf("https://", false, false) + "go/x")));
    EXPECT_FALSE(vf::ui::isSiteUrl(juce::URL("https://elsewhere.example/go/x")));
    // A host that only begins with the site's host name, such as the site name followed by
    // ".elsewhere.example", is rejected.
    EXPECT_FALSE(vf::ui::isSiteUrl(juce::URL(base.dropLastCharacters(1) + ".elsewhere.example/go/x")));
    EXPECT_FALSE(vf::ui::isSiteUrl(juce::URL("file:///etc/passwd")));
    // Paths that contain shell quoting, "$(", or backticks are rejected even on the right site.
    EXPECT_FALSE(vf::ui::isSiteUrl(juce::URL(base + "go/x\"$(touch y)\"")));
    EXPECT_FALSE(vf::ui::isSiteUrl(juce::URL(base + "go/x`y`")));
}

//==============================================================================
namespace
{
class BadgesTest : public ::testing::Test
{
protected:
    vf::test::UiTestHost host;
    WidgetBoard* board = nullptr;
    // The registry is built in SetUp because its constructor needs the board.
    std::unique_ptr<EditionBadgeRegistry> badges;
    RecordingLauncher browser;
    std::vector<bool> clicks;
    const juce::Rectangle<int> area{50, 20, 60, 16};

    void SetUp() override
    {
        OmbrivaleTheme::loadPanelTypefaces();
        board = &host.show(std::make_unique<WidgetBoard>(200, 100));
        badges = std::make_unique<EditionBadgeRegistry>(*board);
        badges->launcher = browser.launcher();
        // The badge covers x 50 to 109 and y 20 to 35, because both edges are half-open: 50 + 60 =
        // 110 and 20 + 16 = 36 are outside.
        badges->add(*board, area);
        board->onPaintOver = [this](juce::Graphics& g) { badges->paint(g); };
        // Every mouse-down on the board adds one entry, so a test can tell a badge hit (true) from
        // a miss (false).
        board->onMouseDown = [this](const juce::MouseEvent& e) { clicks.push_back(badges->handleClick(e)); };
        board->onMouseMove = [this](const juce::MouseEvent& e) { badges->updateCursor(e); };
        board->repaint();
        host.pump(30);
    }

    // Members are destroyed in reverse order, so badges goes before host and its board; clearing
    // the callbacks keeps a late paint or mouse event from reaching the freed registry.
    void TearDown() override
    {
        board->onPaintOver = nullptr;
        board->onMouseDown = nullptr;
        board->onMouseMove = nullptr;
    }

    bool pointingHand() const
    {
        return board->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::PointingHandCursor);
    }
};
} // namespace

// The cases probe just outside and just inside each edge: x 49 and 110 miss, 50 and 109 hit; y 19
// and 36 miss, 20 and 35 hit.
TEST_F(BadgesTest, EdgesAreHalfOpen)
{
    struct Case
    {
        juce::Point<int> p;
        bool hit;
    };
    const Case cases[] = {
        {{49, 28}, false}, {{50, 19}, false}, {{50, 20}, true}, {{109, 35}, true},
        {{110, 28}, false}, {{80, 36}, false}, {{80, 28}, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(badges->hitTest(c.p), c.hit) << c.p.toString();
        clicks.clear();
        // Adding half a pixel aims the click at the centre of the probed pixel, so rounding cannot
        // move it to a neighbour.
        host.click(c.p.toFloat() + juce::Point<float>(0.5f, 0.5f));
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0], c.hit) << c.p.toString(); // with no links set: a hit, and nothing opens
    }
    EXPECT_TRUE(browser.opened.empty());

    // The badge is painted where it is hit.
    EXPECT_TRUE(vf::test::near(host.colourAt({51.5f, 28.5f}),
                               WidgetBoard::background.overlaidWith(OmbrivaleTheme::violet.withAlpha(0.15f)), 2));
}

TEST_F(BadgesTest, ClickOpensTheEditionPageInTheInterfaceLanguage)
{
    // setUrls fills in both language links, and a click opens the one for the current interface
    // language.
    badges->setUrls(product);
    EXPECT_EQ(badges->getJapaneseLink(), makeEditionUrl(product, false).toString(true));
    EXPECT_EQ(badges->getEnglishLink(), makeEditionUrl(product, true).toString(true));

    host.click({80.0f, 28.0f});
    ASSERT_EQ(browser.opened.size(), 1u);
    expectSameUrl(browser.opened[0], makeEditionUrl(product, useEnglish()));
    // A click outside the badge returns false and leaves the launch count at one.
    host.click({150.0f, 80.0f});
    EXPECT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(clicks, std::vector<bool>({true, false}));
}

TEST_F(BadgesTest, CursorAndDeadComponents)
{
    host.move({80.0f, 28.0f});
    EXPECT_TRUE(pointingHand());
    host.move({150.0f, 80.0f});
    EXPECT_FALSE(pointingHand());
    host.move({80.0f, 28.0f});
    EXPECT_TRUE(pointingHand());

    // After clear, a move to a point other than the last one must drop the pointing-hand cursor.
    badges->clear();
    host.move({81.0f, 28.0f});
    EXPECT_FALSE(pointingHand());
    EXPECT_FALSE(badges->hitTest({80, 28}));

    // A badge whose component is gone is skipped.
    auto& child = board->place(std::make_unique<juce::Component>(), {0, 50, 100, 50});
    // The area is in the child's coordinates: with the child at (0, 50), it covers board x 10 to
    // 29 and y 60 to 69, so (15, 65) hits.
    badges->add(child, {10, 10, 20, 10});
    EXPECT_TRUE(badges->hitTest({15, 65}));
    // Once the child is destroyed, its badge no longer hits.
    board->destroy(child);
    EXPECT_FALSE(badges->hitTest({15, 65}));
}
