// fake_app_actions.h - a recording AppActions for tests of the command and
// pointer handlers. Keys are held by setting them in `down`; every call is
// appended to `calls` as a short text ("Capture", "Post 7", "Move 110,95"),
// so a test can compare the whole sequence of what the handlers asked for.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "viewer/actions.h"
#include "viewer/loop_state.h"

namespace glintra::test_support {

class FakeAppActions final : public AppActions {
  public:
    explicit FakeAppActions(LoopState& loop) : loop_(loop) {}

    std::set<int> down;            // virtual keys held
    int (*mapKey)(int) = nullptr;  // MapKeyToChar; nullptr maps every key to 0
    bool copyResult = true;        // what CopyToClipboard reports
    bool savePicture = true;       // whether SaveShot finds a picture to save
    bool recordingStarts = true;   // whether StartRecording succeeds
    bool recording = false;
    bool meter = false;
    ScreenPoint window{100, 200};
    std::vector<std::string> calls;

    bool IsKeyDown(int virtualKey) override { return down.count(virtualKey) != 0; }
    int MapKeyToChar(int virtualKey) override { return mapKey ? mapKey(virtualKey) : 0; }
    void FindSimulator() override { calls.push_back("Find"); }
    void CaptureSimulator() override { calls.push_back("Capture"); }
    void SyncWithSimulator() override { calls.push_back("Sync"); }
    void ApplyOnTop(bool onTop) override { calls.push_back(onTop ? "OnTop 1" : "OnTop 0"); }
    void ToggleTitleBar() override {
        loop_.captionShown = !loop_.captionShown;
        calls.push_back("TitleBar");
    }
    ScreenPoint WindowPosition() override { return window; }
    void MoveWindowTopmost(std::int64_t x, std::int64_t y) override {
        window = {x, y};
        calls.push_back("Move " + std::to_string(x) + "," + std::to_string(y));
    }
    bool CopyToClipboard() override {
        calls.push_back("Copy");
        return copyResult;
    }
    bool SaveShot(std::string& status) override {
        calls.push_back("Save");
        status = "saved";
        return savePicture;
    }
    bool SaveRawShot(std::string& status) override {
        calls.push_back("Save raw");
        status = "saved raw";
        return savePicture;
    }
    bool IsRecording() override { return recording; }
    bool StartRecording(std::string& status) override {
        calls.push_back("Record start");
        recording = recordingStarts;
        status = recordingStarts ? "recording" : "not recording";
        return recordingStarts;
    }
    void StopRecording(std::string& status) override {
        calls.push_back("Record stop");
        recording = false;
        status = "stopped";
    }
    bool IsMeterOn() override { return meter; }
    void StartMeter() override {
        calls.push_back("Meter start");
        meter = true;
    }
    void StopMeter(std::string& status) override {
        calls.push_back("Meter stop");
        meter = false;
        status = "Always-on meter off: verdict";
    }
    void PostCommand(int command) override { calls.push_back("Post " + std::to_string(command)); }
    void Leave() override { calls.push_back("Leave"); }

  private:
    LoopState& loop_;
};

}  // namespace glintra::test_support
