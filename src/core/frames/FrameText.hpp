#pragma once
// The frame tester's results in words, from the text table: tq520 frame and the Frame
// Tester window say the same things through these.
#include <string>
#include <vector>

#include "core/frames/FrameTester.hpp"

namespace tq520 {
class TextTable;
}

namespace tq520::frames {

std::string mtype_text(const TextTable& texts, MType t);
// "Device 2 (70B3D57ED0041A02)".
std::string device_text(const TextTable& texts, const TesterProject& project, int row);
// "MIC OK", or why the frame was not matched (the devices tried, the address ...).
std::string verdict_text(const TextTable& texts, const TesterProject& project, const FrameResult& r);
// "applies", or why not.
std::string reason_text(const TextTable& texts, const RuleResult& r);
// "writes 11223344 to bytes 0..3".
std::string write_text(const TextTable& texts, const Write& w);
std::string downlink_text(const TextTable& texts, const DownlinkResult& d);
std::string mac_commands_text(const std::vector<MacCommand>& commands);
// Every field of the frame, one "label: value" line each, then its rule results and the
// downlink rules, as the window's detail pane and tq520 frame's text output show them.
std::string frame_details(const TextTable& texts, const TesterProject& project, const FrameResult& r);
// "6 frames, 4 with MIC OK".
std::string run_summary(const TextTable& texts, const std::vector<FrameResult>& results);
// The same from the counts, for a run that keeps no results.
std::string run_summary(const TextTable& texts, std::size_t frames, std::size_t good);

}  // namespace tq520::frames
