/*
 * Implements the fixture's steps. The language table is loaded and applied before the hub and
 * window are made. Plug relies on the hub from SetUp and starts it only after every simulated
 * device is plugged.
 */
#include "tests/shell/app_window_test.h"

#include <string>
#include <vector>

#include "shell/language.h"
#include "shell/skin.h"

void AppWindowTest::SetUp() {
    Language& language = AppLanguage();
    language.LoadTable(SkinFolder() + "../DefaultData/Language.config");
    language.Apply(0, SkinFolder());
    hub_ = std::make_unique<DeviceHub>();
    MainWindowOptions options;
    options.allowTray = false;
    window_ = std::make_unique<CMainWnd>(*hub_, options);
}

void AppWindowTest::TearDown() {
    hub_->Stop();
    window_.reset();
    hub_.reset();
    // world_ is null unless Plug ran, so tests without devices skip the unplug.
    if (world_)
        world_->UnplugAll();
}

void AppWindowTest::Plug(const char* list) {
    std::vector<SimDeviceSpec> specs;
    std::string error;
    ASSERT_TRUE(ParseSimulateList(list, specs, error)) << error;
    world_ = std::make_unique<SimWorld>(std::move(specs));
    ASSERT_TRUE(world_->PlugAll());
    hub_->Start();
}
