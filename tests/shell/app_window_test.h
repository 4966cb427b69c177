// The application around the tests of a device page: the language table in
// English, a device hub and a main window without a tray icon; Plug() adds
// simulated devices and starts discovery. Torn down in the order the
// program ends: the device work stops before the window and the hub go.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "shell/device_hub.h"
#include "shell/main_window.h"
#include "sim/sim_world.h"

class AppWindowTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Plugs the simulated devices of a --simulate list (e.g. "mouse,keyboard")
    // and starts discovery (use inside ASSERT_NO_FATAL_FAILURE).
    void Plug(const char* list);

    std::unique_ptr<SimWorld> world_;
    std::unique_ptr<DeviceHub> hub_;
    std::unique_ptr<CMainWnd> window_;
};
