// tq520 frame PROJECT_DIR [--fcnt-high N] [--memory FILE] [--format text|json]
//                         (FRAME... | --log FILE)
// Tries captured LoRaWAN frames (hexadecimal or base64 PHYPayloads, or a packet
// forwarder's JSON log) with the keys of the project's devices: which device sent each,
// whether its MIC holds, the decrypted payload, which uplink rules apply and the bytes
// they write into the data memory, and what each downlink rule would send from it.
//   text: each frame's fields and rule results, then a summary line;
//   json: an array, one object per frame.
// Exit code: 0 when every frame was matched to a device with a good MIC, 1 otherwise,
// 2 when the project, the log or the memory file cannot be read, or a line is no frame
// (too short, odd digits, a join message of a wrong length...). Errors of the whole run
// go to the error stream, never into the results.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Commands.hpp"
#include "core/frames/FrameTester.hpp"
#include "core/frames/FrameText.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/Json.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::cli {

namespace fs = std::filesystem;
using namespace tq520::frames;

namespace {

constexpr int kNotText = 3672, kNoFrames = 3673;

bool read_file(const std::string& name, std::string& out) {
  auto bytes = read_whole_file(utf8_path(name));
  if (!bytes) return false;
  out = std::move(*bytes);
  return true;
}

// The Device EUI of the frame: the join-request's own, else the matched device's.
std::string dev_eui_of(const TesterProject& project, const FrameResult& r) {
  if (r.fault == FrameFault::None && r.inputFault == InputFault::None &&
      r.frame.mtype == MType::JoinRequest)
    return number_text(r.frame.devEUI, 8);
  if (const TesterDevice* d = project.byRow(r.device); d && d->devEUI) return number_text(*d->devEUI, 8);
  return "";
}

bool is_frame(const FrameResult& r) {
  return r.inputFault == InputFault::None && r.fault == FrameFault::None;
}

// Prints each frame's result as it is traced, so that a run keeps no results: the
// text form's lines, or the objects of a JSON array. The output is gathered in a buffer
// and written in pieces of some kilobytes: a stream insertion per field cost more than
// the tracing itself on long logs.
class Printer {
 public:
  Printer(const TesterProject& project, bool json) : project_(project), json_(json) {
    out_.reserve(kFlushAt + 4096);
    if (json_) out_ += '[';
  }
  void frame(const FrameResult& r) {
    if (json_) json(r);
    else text(r);
    ++count_;
    good_ += r.good() ? 1 : 0;
    if (out_.size() >= kFlushAt) flush();
  }
  void end() {
    if (json_) out_ += count_ ? "\n]\n" : "]\n";
    else out_ += run_summary(built_in_english_texts(), count_, good_) + "\n";
    flush();
  }

 private:
  static constexpr std::size_t kFlushAt = 64 * 1024;

  void flush() {
    std::cout.write(out_.data(), static_cast<std::streamsize>(out_.size()));
    out_.clear();
  }
  void number(long long v) {
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, end);
  }
  void string(std::string_view v) { out_ += json_quote(v); }
  void boolean(bool v) { out_ += v ? "true" : "false"; }

  void text(const FrameResult& r) {
    const TextTable& en = built_in_english_texts();
    out_ += "frame ";
    number(static_cast<long long>(count_ + 1));
    out_.append(": ").append(r.text).append("\n");
    const std::string details = frame_details(en, project_, r);
    for (std::size_t at = 0; at < details.size();) {
      std::size_t end = details.find('\n', at);
      if (end == std::string::npos) end = details.size();
      out_.append("  ").append(details, at, end - at).append("\n");
      at = end + 1;
    }
    out_ += "\n";
  }
  void json(const FrameResult& r) {
    const TesterProject& project = project_;
    const TextTable& en = built_in_english_texts();
    const bool frame = is_frame(r);
    const bool data = frame && is_data(r.frame.mtype);
    out_ += count_ ? ",\n  {\"line\": " : "\n  {\"line\": ";
    number(r.line);
    out_ += ", \"frame\": ";
    string(r.text);
    out_ += ", \"type\": ";
    if (frame) string(mtype_name(r.frame.mtype));
    else out_ += "null";
    out_ += ", \"verdict\": ";
    string(frame ? verdict_name(r.verdict) : "not-a-frame");
    out_ += ", \"text\": ";
    string(verdict_text(en, project, r));
    out_ += ", \"mic_ok\": ";
    boolean(r.good());
    out_ += ", \"device\": ";
    if (r.device) number(r.device);
    else out_ += "null";
    out_ += ", \"dev_eui\": ";
    string(dev_eui_of(project, r));
    out_ += ", \"dev_addr\": ";
    string(data || (r.accept && r.good()) ? number_text(r.frame.devAddr, 4) : "");
    out_ += ", \"tried\": [";
    for (std::size_t k = 0; k < r.tried.size(); ++k) {
      if (k) out_ += ", ";
      number(r.tried[k]);
    }
    out_ += ']';
    if (data) {
      out_ += ", \"fcnt\": ";
      number(r.fcnt);
      out_ += ", \"fport\": ";
      if (r.frame.fport) number(*r.frame.fport);
      else out_ += "null";
      out_ += ", \"fopts\": ";
      string(hex_text(r.frame.fopts));
      out_ += ", \"mac_commands\": ";
      string(mac_commands_text(r.fopts.empty() ? r.portZeroCommands : r.fopts));
    } else {
      out_ += ", \"fcnt\": null, \"fport\": null";
    }
    out_ += ", \"payload\": ";
    string(r.good() ? hex_text(r.payload) : "");
    if (r.session) {
      out_ += ", \"nwk_s_key\": ";
      string(hex_text(r.session->nwkSKey));
      out_ += ", \"app_s_key\": ";
      string(hex_text(r.session->appSKey));
    }
    out_ += ", \"rules\": [";
    for (std::size_t k = 0; k < r.rules.size(); ++k) {
      const RuleResult& rule = r.rules[k];
      out_ += k ? ", {\"row\": " : "{\"row\": ";
      number(rule.row);
      out_ += ", \"applies\": ";
      boolean(rule.applies());
      out_ += ", \"reason\": ";
      string(reason_text(en, rule));
      out_ += ", \"code\": ";
      string(reason_name(rule.reason));
      out_ += '}';
    }
    out_ += "], \"writes\": [";
    for (std::size_t k = 0; k < r.writes.size(); ++k) {
      out_ += k ? ", {\"row\": " : "{\"row\": ";
      number(r.writes[k].row);
      out_ += ", \"position\": ";
      number(r.writes[k].position);
      out_ += ", \"bytes\": ";
      string(hex_text(r.writes[k].bytes));
      out_ += '}';
    }
    out_ += "], \"downlinks\": [";
    for (std::size_t k = 0; k < r.downlinks.size(); ++k) {
      const DownlinkResult& d = r.downlinks[k];
      out_ += k ? ", {\"row\": " : "{\"row\": ";
      number(d.row);
      out_ += ", \"fport\": ";
      number(d.port);
      out_ += ", \"start_byte\": ";
      number(d.startByte);
      out_ += ", \"position\": ";
      number(d.position);
      out_ += ", \"bytes\": ";
      string(hex_text(d.bytes));
      out_ += ", \"known\": ";
      boolean(d.known);
      out_ += '}';
    }
    out_ += "]}";
  }

  const TesterProject& project_;
  bool json_;
  std::size_t count_ = 0, good_ = 0;
  std::string out_;
};

struct FrameOptions {
  std::string dir;
  std::vector<std::string> frames;
  std::string log, memory, format = "text", output;
  std::uint32_t fcntHigh = 0;
};

int run_frame(const FrameOptions& o) {
  const TextTable& en = built_in_english_texts();
  // Whole-run errors go to the error stream: the standard output holds results only.
  std::error_code ec;
  if (!fs::is_directory(o.dir, ec)) {
    std::cerr << "error: " << o.dir << ": not a folder\n";
    return kCannotRead;
  }
  const LoadedTesterProject loaded = load_tester_project(o.dir);
  if (loaded.endNode) {
    std::cerr << "error: " << en.text(3454) << "\n";
    return kCannotRead;
  }
  if (!loaded.error.empty()) {
    std::cerr << "error: " << fill_text(en.text(3458), {loaded.error}) << "\n";
    return kCannotRead;
  }
  std::optional<Memory> memory;
  if (!o.memory.empty()) {
    std::string text;
    if (!read_file(o.memory, text)) {
      std::cerr << "error: " << fill_text(en.text(3451), {o.memory}) << "\n";
      return kCannotRead;
    }
    memory = parse_memory_text(text);
    if (!memory) {
      std::cerr << "error: " << fill_text(en.text(3451), {o.memory + ": not 1536 bytes or fewer as hexadecimal digits"}) << "\n";
      return kCannotRead;
    }
  }
  // The log is read and traced a line at a time: its size does not matter.
  std::ifstream log;
  std::istringstream typed;
  if (!o.log.empty()) {
    log.open(utf8_path(o.log), std::ios::binary);
    char head[kLogTextProbe];
    const std::streamsize got = log ? log.read(head, sizeof head).gcount() : 0;
    if (!log.is_open() || log.bad()) {
      std::cerr << "error: " << fill_text(en.text(3450), {o.log}) << "\n";
      return kCannotRead;
    }
    if (!looks_like_text(std::string_view(head, static_cast<std::size_t>(got)))) {
      std::cerr << "error: " << fill_text(en.text(3450), {o.log + ": " + en.text(kNotText)}) << "\n";
      return kCannotRead;
    }
    log.clear();
    log.seekg(0);
  } else {
    std::string input;
    for (const std::string& f : o.frames) input += f + "\n";
    typed.str(std::move(input));
  }
  FrameLogReader reader(o.log.empty() ? static_cast<std::istream&>(typed) : log);
  FrameRun run(loaded.project, o.fcntHigh, memory);
  std::optional<Printer> printer;
  bool noFrame = false, allGood = true;
  std::vector<InputFrame> frames;
  while (reader.next(frames)) {
    for (const InputFrame& in : frames) {
      if (!printer) printer.emplace(loaded.project, o.format == "json");
      const FrameResult r = run.trace(in);
      printer->frame(r);
      noFrame = noFrame || (!is_frame(r) && r.fault != FrameFault::Unsupported);
      allGood = allGood && r.good();
    }
    frames.clear();
  }
  if (!printer) {
    std::cerr << "error: " << (o.log.empty() ? std::string("no frames in the input")
                                              : fill_text(en.text(3450), {o.log + ": " + en.text(kNoFrames)}))
              << "\n";
    return kCannotRead;
  }
  printer->end();
  // A line that is no frame is a broken capture, not a wrong key.
  if (noFrame) return kCannotRead;
  return allGood ? kSound : kProblemsFound;
}

}  // namespace

void register_frame(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "frame", "Try captured LoRaWAN frames with the keys and uplink rules of the project's devices");
  auto o = std::make_shared<FrameOptions>();
  cmd->add_option("PROJECT_DIR", o->dir, "The configuration's folder")->required();
  auto* frames = cmd->add_option("FRAME", o->frames, "PHYPayloads as hexadecimal digits or base64");
  auto* log = cmd->add_option("--log", o->log,
                              "A file of frames, one a line, or a packet forwarder's JSON log");
  frames->excludes(log);
  cmd->add_option("--fcnt-high", o->fcntHigh, "The upper 16 bits of the frame counters (default 0)")
      ->check(CLI::Range(0, 65535));
  cmd->add_option("--memory", o->memory,
                  "The data memory the downlink rules read: hexadecimal digits from position 0");
  cmd->add_option("--format", o->format, "Output: text or a JSON array")
      ->check(CLI::IsMember({"text", "json"}));
  cmd->add_option("-o,--output", o->output,
                  "Write the results to this file (default, or -: standard output)");
  cmd->callback([o, cmd] {
    if (o->frames.empty() && o->log.empty()) throw CLI::RequiredError("FRAME or --log");
    // Only the C++ streams write here: they need not keep step with C's. Set before the
    // output is redirected: turning the sync off gives std::cout a buffer of its own.
    std::ios::sync_with_stdio(false);
    exit_code() = with_output(o->output, [&] { return run_frame(*o); });
  });
}

}  // namespace tq520::cli
