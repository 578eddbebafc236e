#pragma once

#include "KitTestSupport.h"
#include "support/UiTestHost.h"
#include "ui/kit/OmbrivaleLookAndFeel.h"
#include "ui/kit/OmbrivaleTheme.h"

#include <gtest/gtest.h>

namespace vf::test
{
/** The UI test host with the editor's look-and-feel and typefaces, as the main panel gives them
    to its children. A shown view is taken down before the look-and-feel goes. */
class KitViewHost : public ::testing::Test
{
protected:
    UiTestHost host;
    OmbrivaleLookAndFeel lookAndFeel;

    KitViewHost() { OmbrivaleTheme::loadPanelTypefaces(); }
    ~KitViewHost() override { host.clear(); }

    template <class C> C& showView(std::unique_ptr<C> view, int width, int height, float scale = 1.0f)
    {
        view->setSize(width, height);
        view->setLookAndFeel(&lookAndFeel);
        return host.show(std::move(view), scale);
    }
};
} // namespace vf::test
