// A world with an input service and a journal of every finger notification and of the
// pointer state, frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_service.h"

namespace ql::test {

struct Note {
  std::uint64_t frame;
  std::string what;  // "down", "update", "up"
  Finger finger;
};

struct InputFixture : ::testing::Test {
  static constexpr float kFrame = 0.02f;

  World world;
  InputService& input = world.AddService(std::make_unique<InputService>());
  std::vector<Note> notes;

  InputFixture() {
    input.fingerDown.Add([this](const Finger& f) {
      notes.push_back({world.Time().FrameCount(), "down", f});
    });
    input.fingerUpdate.Add([this](const Finger& f) {
      notes.push_back({world.Time().FrameCount(), "update", f});
    });
    input.fingerUp.Add([this](const Finger& f) {
      notes.push_back({world.Time().FrameCount(), "up", f});
    });
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kFrame);
  }

  // "down 0, update 0" for the notes of one frame (all frames when frame is 0).
  std::string NotesOf(std::uint64_t frame = 0) const {
    std::string out;
    for (const Note& n : notes) {
      if (frame && n.frame != frame) continue;
      if (!out.empty()) out += ", ";
      out += n.what + " " + std::to_string(n.finger.id);
    }
    return out;
  }

  // "pressed held released" flags of the pointer as a short text, e.g. "P H -".
  std::string PointerFlags() const {
    return std::string(input.PointerPressed() ? "P" : "-") + (input.PointerHeld() ? "H" : "-") +
           (input.PointerReleased() ? "R" : "-");
  }
};

}  // namespace ql::test
