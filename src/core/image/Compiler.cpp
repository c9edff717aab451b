// Compile_Banks: the three project files in, bank 1 and bank 2 out; Save_Banks: both
// files replaced together, or neither.
#include "core/image/Compiler.hpp"

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include "core/platform/ReadFile.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/XmlFile.hpp"
#include "core/image/ByteWriter.hpp"
#include "core/image/CompileSteps.hpp"

namespace tq520::image {

namespace fs = std::filesystem;

namespace {

// A parsed project file. The document is parsed in place over its own buffer or over
// `buffer`, which therefore lives as long as the document.
struct XmlFile {
  std::string buffer;
  pugi::xml_document doc;
};

// Loads a project file. Returns false when it does not exist; a file that cannot be read
// or is not well-formed aborts the compilation.
bool load_project_file(XmlFile& f, const fs::path& path) {
  using Outcome = WholeFileRead::Outcome;
  const WholeFileRead read =
      read_whole_regular_file(path, pugi::get_memory_allocation_function(), pugi::get_memory_deallocation_function());
  // A folder or a device of that name is not a project file.
  const auto notAFile = [&] { return CompileError("cannot read " + path_utf8(path) + ": not a file"); };
  if (read.outcome == Outcome::Missing) return false;
  if (read.outcome == Outcome::NotAFile) throw notAFile();
  // Comments and declarations stay nodes (the readers look past them to the first
  // element); an element holding only blanks keeps them as its text.
  std::optional<pugi::xml_parse_result> parsed;
  if (read.outcome == Outcome::Read && read.data) {
    parsed = f.doc.load_buffer_inplace_own(read.data, read.size, kProjectParseOptions, pugi::encoding_auto);
  } else if (read.outcome == Outcome::Failed) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found) return false;
    // A file that may be there but cannot be looked at is not skipped as if it were absent.
    if (ec) throw CompileError("cannot read " + path_utf8(path) + ": " + ec.message());
    if (!fs::is_regular_file(st)) throw notAFile();
  }
  if (!parsed) {
    // Empty, or not to be read in one go: read the ordinary way, which says why it fails.
    std::string why;
    std::optional<std::string> bytes = read_whole_file(path, &why);
    if (!bytes) throw CompileError(why);
    f.buffer = std::move(*bytes);
    parsed = f.doc.load_buffer_inplace(f.buffer.data(), f.buffer.size(), kProjectParseOptions,
                                       pugi::encoding_auto);
  }
  const pugi::xml_parse_result& r = *parsed;
  if (!r) throw CompileError(parse_error_text(path, r));
  return true;
}

void put_modbus_record(ByteWriter w, const ModbusRequestRecord& m) {
  w.put_u16(modbus::kPosition, m.position);
  w.put_u16(modbus::kBit, m.bit);
  w.put_u32(modbus::kPollTime, m.poll_time);
  w.put_u8(modbus::kSlaveId, m.slave_id);
  w.put_u8(modbus::kFunction, m.function);
  w.put_u16(modbus::kAddress, m.address);
  w.put_u16(modbus::kPoints, m.points);
  w.put_u16(modbus::kPort, m.port);
  w.put_u32(modbus::kIpAddress, m.ip_address);
  w.put_u16(modbus::kTopic, m.topic);
  w.put_u32(modbus::kMaxError, m.max_error);
  w.put_u8(modbus::kByteCount, m.byte_count);
  w.put_u8(modbus::kFlags, m.flags);
}

void put_device(ByteWriter w, const TLoRaWAN_Device& d) {
  w.put_bytes(lorawan::kDevEui, d.DevEUI);
  w.put_bytes(lorawan::kJoinEui, d.JoinEUI);
  w.put_bytes(lorawan::kDevName, d.DevNAME);
  w.put_bytes(lorawan::kNwkSKey, d.NwkSKey);
  w.put_bytes(lorawan::kAppSKey, d.AppSKey);
  w.put_bytes(lorawan::kAppKey, d.AppKey);
  w.put_bytes(lorawan::kDevAddr, d.DevADDR);
  w.put_u32(lorawan::kDevOptions, d.options);
  w.put_u32(lorawan::kDevTimeout, d.timeout);
  w.put_u8(lorawan::kDevDlSettings, d.DL_settings);
}

void put_rule(ByteWriter w, const TLoRaWAN_Rule& r) {
  w.put_u16(lorawan::kRuleDevice, r.num_device);
  w.put_u16(lorawan::kRulePort, r.port);
  w.put_u16(lorawan::kRuleStartTest, r.start_test);
  w.put_u16(lorawan::kRuleLenTest, r.len_test);
  w.put_u32(lorawan::kRuleDataTestAdd, r.data_test_add);
  w.put_u32(lorawan::kRuleTimePoll, r.time_poll);
  w.put_u16(lorawan::kRuleFrameOffset, r.byte_offset_frame);
  w.put_u16(lorawan::kRuleMemoryOffset, r.byte_offset_memory);
  w.put_u16(lorawan::kRuleNumBytes, r.num_bytes);
  w.put_u16(lorawan::kRuleOptions, r.options);
}

// The address an item at bank 2 offset `offset` has in the device; the linked addresses
// computed in advance must match the places the items are written to.
void expect_address(std::uint32_t stored, std::size_t offset, const char* what) {
  if (stored != kBank2DeviceAddress + offset)
    throw std::logic_error(std::string("internal error: ") + what + " address mismatch");
}

std::vector<std::uint8_t> serialise_bank2(const std::vector<ModbusRequestRecord>& requests,
                                          const TLoRaWAN_Infos& infos,
                                          const std::vector<std::uint8_t>& text) {
  std::uint64_t testBytes = 0;
  for (const TLoRaWAN_Rule& r : infos.Rules_List) testBytes += r.data_test.size();
  const std::uint64_t size = kModbusTableSize + lorawan::kHeaderSize +
                             lorawan::kDeviceSize * infos.Devices_List.size() +
                             lorawan::kRuleSize * infos.Rules_List.size() + testBytes + text.size();
  if (size > kBank2MaxSize)
    throw CompileError("bank 2 would hold " + std::to_string(size) +
                       " bytes, more than its limit of " + std::to_string(kBank2MaxSize) +
                       " bytes (" + std::to_string(infos.Devices_List.size()) +
                       " LoRaWAN devices, " + std::to_string(infos.Rules_List.size()) +
                       " rules, " + std::to_string(testBytes) + " bytes of test data)");
  if (requests.size() > kModbusMaxRequests)
    throw CompileError(std::to_string(requests.size()) +
                       " enabled Modbus requests, more than the limit of " +
                       std::to_string(kModbusMaxRequests));

  std::vector<std::uint8_t> out(static_cast<std::size_t>(size), 0);
  ByteWriter w(out);
  for (std::size_t i = 0; i < requests.size(); ++i)
    put_modbus_record(w.record(i * kModbusRecordSize, kModbusRecordSize), requests[i]);
  // Records from the count up to the end of the table stay zero.

  std::size_t o = kLoRaWANAreaOffset;
  {
    ByteWriter h = w.record(o, lorawan::kHeaderSize);
    h.put_u32(lorawan::kNumDevices, infos.Num_Devices);
    h.put_u32(lorawan::kNumRules, infos.Num_Rules);
    h.put_u32(lorawan::kAddressDevList, infos.Address_DevList);
    h.put_u32(lorawan::kAddressRuleList, infos.Address_RuleList);
    h.put_u32(lorawan::kAddressConfFile, infos.Address_ConfFile);
    h.put_u32(lorawan::kOperatingMode, infos.opzioni_funzionamento);
    h.put_u8(lorawan::kRfBand, infos.RF_Band);
    h.put_u8(lorawan::kDataRate, infos.DataRate);
    h.put_u8(lorawan::kAdaptiveDataRate, infos.Adaptive_DataRate);
    h.put_u8(lorawan::kTransmissionType, infos.Transmission_Type);
    h.put_u32(lorawan::kPositionDiagnostic, infos.position_diagnostic);
    h.put_u8(lorawan::kFreqSubBand, infos.Freq_SubBand);
  }
  o += lorawan::kHeaderSize;
  expect_address(infos.Address_DevList, o, "device list");
  for (const TLoRaWAN_Device& d : infos.Devices_List) {
    put_device(w.record(o, lorawan::kDeviceSize), d);
    o += lorawan::kDeviceSize;
  }
  expect_address(infos.Address_RuleList, o, "rule list");
  for (const TLoRaWAN_Rule& r : infos.Rules_List) {
    put_rule(w.record(o, lorawan::kRuleSize), r);
    o += lorawan::kRuleSize;
  }
  for (const TLoRaWAN_Rule& r : infos.Rules_List) {
    expect_address(r.data_test_add, o, "test data");
    w.put_bytes(o, r.data_test);
    o += r.data_test.size();
  }
  expect_address(infos.Address_ConfFile, o, "concentrator text");
  w.put_bytes(o, text);
  o += text.size();
  if (o != out.size()) throw std::logic_error("internal error: bank 2 length mismatch");
  return out;
}

}  // namespace

CompileResult Compile_Banks(const fs::path& projectDir) { return Compile_Banks(projectDir, nullptr); }

namespace {

// Runs one step of a compilation; says why it failed, or nothing.
template <typename F>
std::optional<std::string> step(F&& f) {
  try {
    f();
    return std::nullopt;
  } catch (const CompileError& e) {
    return std::string(e.what());
  } catch (const std::bad_alloc&) {
    return std::string("out of memory while compiling the project");
  } catch (const std::exception& e) {
    return std::string("internal error: ") + e.what();
  }
}

CompileResult failed(std::string why) {
  CompileResult result;
  result.error = std::move(why);
  return result;
}

}  // namespace

CompileParts Read_Compile_Parts(const fs::path& projectDir) {
  CompileParts parts;
  parts.failure = step([&] {
    Reset_Parameters(parts.block);
    XmlFile f;
    // A file found in the folder shows the folder is there; only without one is it looked for.
    const bool found = load_project_file(f, projectDir / "ParGen.xml");
    std::error_code ec;
    if (!found && !fs::is_directory(projectDir, ec))
      throw CompileError("project folder not found: " + path_utf8(projectDir));
    if (found) Read_ParGen(f.doc, parts.block, parts.pargen, parts.infos);
  });
  if (parts.failure) return parts;
  parts.modbusFailure = step([&] {
    XmlFile f;
    if (load_project_file(f, projectDir / "ModbusTCPM_SetAccess.xml"))
      parts.requests = Read_Modbus_Requests(f.doc, &parts.requestSources);
  });
  return parts;
}

CompileResult Compile_Banks(const fs::path& projectDir, const LoRaWANParse* lorawan) {
  return Compile_Banks(projectDir, lorawan, Read_Compile_Parts(projectDir));
}

CompileResult Compile_Banks(const fs::path& projectDir, const LoRaWANParse* lorawan,
                            CompileParts parts) {
  if (parts.failure) return failed(std::move(*parts.failure));
  CompileResult result;
  std::optional<std::string> why = step([&] {
    ParameterBlock& block = parts.block;
    TLoRaWAN_Infos& infos = parts.infos;
    ByteWriter w(block);
    w.put_u32(bank1::kModbusTableAddr, kModbusTableAddress);
    w.put_u32(bank1::kLoRaWANAreaAddr, kLoRaWANAreaAddress);
    if (lorawan) {
      Read_LoRaWAN_Gateway(*lorawan, parts.pargen, infos);
    } else {
      XmlFile f;
      if (load_project_file(f, projectDir / "LoRaWAN_Gateway.xml"))
        Read_LoRaWAN_Gateway(f.doc, parts.pargen, infos);
    }
    Compute_LoRaWAN_Addresses(infos, kLoRaWANAreaAddress);
    const std::vector<std::uint8_t> text =
        Conf_File_Bytes(Build_Conf_File(parts.pargen, infos.Freq_SubBand));
    if (parts.modbusFailure) throw CompileError(*parts.modbusFailure);
    w.put_u32(bank1::kModbusCount, static_cast<std::uint32_t>(parts.requests.size()));
    w.put_u32(bank1::kChecksum, bank1::checksum_of(block));

    result.banks.bank2 = serialise_bank2(parts.requests, infos, text);
    result.banks.bank1.assign(block.begin(), block.end());
    result.ok = true;
  });
  if (why) return failed(std::move(*why));
  return result;
}

// ---- Saving -------------------------------------------------------------------------

bool Save_Banks(const Banks& banks, const fs::path& projectDir, std::string* error) {
  std::string err;
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (banks.bank1.size() != kBank1Size)
    return fail("bank 1 holds " + std::to_string(banks.bank1.size()) + " bytes instead of " +
                std::to_string(kBank1Size));
  if (banks.bank2.size() > kBank2MaxSize)
    return fail("bank 2 holds " + std::to_string(banks.bank2.size()) +
                " bytes, more than its limit of " + std::to_string(kBank2MaxSize) + " bytes");

  std::error_code ec;
  const fs::path bin = projectDir / "bin";
  if (!fs::is_directory(bin, ec)) {
    fs::create_directories(bin, ec);
    if (ec) return fail("cannot create the folder " + path_utf8(bin) + ": " + ec.message());
  }
  // Both banks are replaced as one step: they must always come from the same compilation.
  auto bytes = [](const std::vector<std::uint8_t>& bank) {
    return std::string_view(reinterpret_cast<const char*>(bank.data()), bank.size());
  };
  const std::vector<std::pair<fs::path, std::string_view>> files = {
      {bin / "bank1.bin", bytes(banks.bank1)},
      {bin / "bank2.bin", bytes(banks.bank2)},
  };
  if (!write_files_atomic(files, &err)) return fail(err);
  return true;
}

}  // namespace tq520::image
