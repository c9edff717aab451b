/*
 * Builds the updater's XML parameter file from an UpdateRequest and reads such a file back with
 * checks. build_updater_parameters writes a fixed header and one Operation per transfer (the
 * firmware, bank1, bank2) according to the option. Compile_XML_Parameter_New_Boot saves the result
 * atomically beside the executable. read_updater_parameters loads the file, checks the root name
 * and reads each field through Reader, which keeps only the first error but goes on reading.
 * kHeaderElements and kOperationElements list the element names whose presence is required, and
 * these must match what the builder writes.
 */
#include "core/update/UpdaterFile.hpp"

#include <array>

#include "core/util/IpAddress.hpp"
#include "core/util/TextUtil.hpp"
#include "core/util/XmlFile.hpp"
#include "core/platform/Executable.hpp"

namespace tq520::update {
namespace {

// The path goes through u8string and then byte by byte, so the text is UTF-8 whatever the
// platform's native encoding.
std::string utf8(const std::filesystem::path& p) {
  const auto s = p.u8string();
  return std::string(s.begin(), s.end());
}

// The inverse of utf8: the bytes are taken as UTF-8 code units.
std::filesystem::path from_utf8(const std::string& s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

void add_text(pugi::xml_node parent, const char* name, const std::string& value) {
  parent.append_child(name).text().set(value.c_str());
}

// One transfer of the updater: the firmware or one of the two banks.
struct Transfer {
  std::filesystem::path file;
  const char* startAddress;
  const char* bankType;
  const char* writeCss;
  bool goToAppAfter;
};

// Every Operation gets the same twenty elements in the same order. Only the file, start address,
// bank type, CSS write flag, read-back and go-to-app flags vary; the rest are constants, with
// ports matching the header's Boot_Port and Boot_Port_Sec.
void add_operation(pugi::xml_node operations, const Transfer& t, bool readBack) {
  pugi::xml_node op = operations.append_child("Operation");
  add_text(op, "Ope_Protection_Enabled", "");
  add_text(op, "Ope_GoToBoot_Before", "0");
  add_text(op, "Ope_GoToApp_Before", "0");
  add_text(op, "Ope_IP_Address", "");
  add_text(op, "Ope_Port", "2008");
  add_text(op, "Ope_Port_Sec", "2007");
  add_text(op, "Ope_Erase_Memory", "0");
  add_text(op, "Ope_FileName", utf8(t.file));
  add_text(op, "Ope_Start_Address", t.startAddress);
  add_text(op, "Ope_Memory_Type", "0");
  add_text(op, "Ope_Bank_Type", t.bankType);
  add_text(op, "Ope_Read_Back", readBack ? "1" : "0");
  add_text(op, "Ope_Write_CSS", t.writeCss);
  add_text(op, "Ope_Address_CSS", "0x07A00");
  add_text(op, "Ope_Command_CSS", "0x02");
  add_text(op, "Ope_Write_Internal_Data", "0");
  add_text(op, "Ope_WID_Address", "0x07810");
  add_text(op, "Ope_WID_Command", "0x02");
  add_text(op, "Ope_WID_Data", "0x00, 0x00, 0x00, 0x01");
  add_text(op, "Ope_GoToApp_After", t.goToAppAfter ? "1" : "0");
}

// The reader requires each of these names in every operation, so an element dropped from
// add_operation makes every file the builder writes fail to read back.
constexpr std::array<const char*, 20> kOperationElements = {
    "Ope_Protection_Enabled", "Ope_GoToBoot_Before", "Ope_GoToApp_Before",
    "Ope_IP_Address",         "Ope_Port",            "Ope_Port_Sec",
    "Ope_Erase_Memory",       "Ope_FileName",        "Ope_Start_Address",
    "Ope_Memory_Type",        "Ope_Bank_Type",       "Ope_Read_Back",
    "Ope_Write_CSS",          "Ope_Address_CSS",     "Ope_Command_CSS",
    "Ope_Write_Internal_Data", "Ope_WID_Address",    "Ope_WID_Command",
    "Ope_WID_Data",           "Ope_GoToApp_After"};

// Protections and Operations are only checked for presence here; their children are read
// separately.
constexpr std::array<const char*, 9> kHeaderElements = {
    "Version",        "Title",         "IP_Address_Dev",     "Application_Port", "Boot_Port",
    "Boot_Port_Sec",  "Address_Protection", "Protections",   "Operations"};

// "0x" followed by one to eight hexadecimal digits.
bool parse_hex_u32(const std::string& text, std::uint32_t& value) {
  const std::string t = trim(text);
  // A length of 3 to 10 allows "0x" plus one to eight digits, so the value fits in 32 bits without
  // overflow.
  if (t.size() < 3 || t.size() > 10 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X')) return false;
  std::uint32_t v = 0;
  for (std::size_t i = 2; i < t.size(); ++i) {
    const char c = t[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    // Each digit shifts the value up by four bits; "0x07000" gives 0x7000, which is 28672.
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  // The output is written only on success.
  value = v;
  return true;
}

// Collects the first failure only, so later checks that trip over the same missing element do not
// bury the original reason.
struct Reader {
  std::string error;

  // Always returns false, so a check can return its result directly.
  bool fail(std::string text) {
    if (error.empty()) error = std::move(text);
    return false;
  }

  bool text(pugi::xml_node parent, const char* name, const std::string& where,
            std::string& out) {
    pugi::xml_node n = parent.child(name);
    // where is appended as given, for instance " in operation 2"; for the header it is empty.
    if (!n) return fail("element " + std::string(name) + " is missing" + where);
    out = n.text().get();
    return true;
  }

  bool number(pugi::xml_node parent, const char* name, const std::string& where, int lo, int hi,
              int& out) {
    std::string t;
    if (!text(parent, name, where, t)) return false;
    const auto v = parse_int32(t);
    // The range is inclusive; a port of "0" fails against 1 to 65535.
    if (!v || *v < lo || *v > hi)
      return fail("element " + std::string(name) + where + " holds \"" + t +
                  "\", not a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    out = *v;
    return true;
  }

  bool flag(pugi::xml_node parent, const char* name, const std::string& where, bool& out) {
    int v = 0;
    if (!number(parent, name, where, 0, 1, v)) return false;
    // Only 0 and 1 pass number's range check, so "2" or "yes" is rejected rather than read as
    // true.
    out = v == 1;
    return true;
  }
};

}  // namespace

std::filesystem::path updater_parameter_file(const std::filesystem::path& exeDir) {
  return exeDir / (std::string(kUpdaterName) + ".xml");
}

std::filesystem::path updater_program(const std::filesystem::path& exeDir) {
  return exeDir / executable_file_name(kUpdaterName);
}

bool firmware_present(const std::filesystem::path& masterDir) {
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined read as absent instead of
  // throwing.
  return std::filesystem::is_regular_file(masterDir / kFirmwareFileName, ec);
}

// remembered 1 (firmware only) without the firmware file gives 2; with the file it stays 1; option
// 2 never changes.
int preselected_option(int remembered, bool firmwarePresent) {
  if (!firmwarePresent && (remembered == kFirmwareAndConfiguration || remembered == kFirmwareOnly))
    return kConfigurationOnly;
  return remembered;
}

void build_updater_parameters(pugi::xml_document& doc, const UpdateRequest& r) {
  // Reset first, so reusing a document never leaves elements from an earlier build.
  doc.reset();
  pugi::xml_node root = doc.append_child("Ethernet_Update");
  add_text(root, "Version", "1000");
  add_text(root, "Title", "Norvane - SWTQ520 Ethernet Update");
  add_text(root, "IP_Address_Dev", r.ipAddress);
  add_text(root, "Application_Port", "10000");
  add_text(root, "Boot_Port", "2008");
  add_text(root, "Boot_Port_Sec", "2007");
  add_text(root, "Address_Protection", "0x07800");
  add_text(root.append_child("Protections"), "Protection", "0xB6D");
  pugi::xml_node operations = root.append_child("Operations");

  // An option outside the three known values adds no operation at all, and read_updater_parameters
  // rejects such a file.
  const bool firmware = r.option == kFirmwareAndConfiguration || r.option == kFirmwareOnly;
  const bool configuration =
      r.option == kFirmwareAndConfiguration || r.option == kConfigurationOnly;
  // The device starts its application after the last transfer only.
  if (firmware)
    add_operation(operations,
                  {r.masterDir / kFirmwareFileName, "0x8000", "1", "1", r.option == kFirmwareOnly},
                  r.readBack);
  if (configuration) {
    // bank1 goes to 0x07000 and never starts the application; bank2 goes last, to 0x80000, and
    // does.
    add_operation(operations, {r.projectDir / "bin" / "bank1.bin", "0x07000", "2", "0", false},
                  r.readBack);
    add_operation(operations, {r.projectDir / "bin" / "bank2.bin", "0x80000", "2", "0", true},
                  r.readBack);
  }
}

bool Compile_XML_Parameter_New_Boot(const UpdateRequest& request,
                                    const std::filesystem::path& exeDir, std::string* error) {
  pugi::xml_document doc;
  build_updater_parameters(doc, request);
  return save_xml_atomic(doc, updater_parameter_file(exeDir), error);
}

UpdaterParametersResult read_updater_parameters(const std::filesystem::path& file) {
  UpdaterParametersResult result;
  pugi::xml_document doc;
  const XmlLoadResult loaded = load_xml_file(doc, file);
  // A missing file and malformed XML give different messages.
  if (!loaded) {
    result.error = loaded.missing ? "the parameter file " + utf8(file) + " does not exist"
                                  : "the parameter file " + utf8(file) +
                                        " is not well-formed XML: " + loaded.error;
    return result;
  }
  const pugi::xml_node root = doc.document_element();
  if (std::string(root.name()) != kUpdaterName) {
    result.error = "the root element of " + utf8(file) + " is \"" + root.name() +
                   "\", not \"Ethernet_Update\"";
    return result;
  }

  Reader rd;
  UpdaterParameters& p = result.parameters;
  const std::string top;
  // Presence is checked up front, so the first missing header element is the reported reason; the
  // text calls that follow fail quietly for it.
  for (const char* name : kHeaderElements)
    if (!root.child(name)) rd.fail("element " + std::string(name) + " is missing");
  rd.text(root, "Version", top, p.version);
  rd.text(root, "Title", top, p.title);
  rd.text(root, "IP_Address_Dev", top, p.ipAddress);
  std::string o1, o2, o3, o4;
  // The address is split only while nothing has failed, so a missing element is never reported as
  // a bad address.
  if (rd.error.empty() && !Split_IP_Address(p.ipAddress, o1, o2, o3, o4))
    rd.fail("IP_Address_Dev holds \"" + p.ipAddress + "\", not an IPv4 address");
  rd.number(root, "Application_Port", top, 1, 65535, p.applicationPort);
  rd.number(root, "Boot_Port", top, 1, 65535, p.bootPort);
  rd.number(root, "Boot_Port_Sec", top, 1, 65535, p.bootPortSec);
  rd.text(root, "Address_Protection", top, p.addressProtection);
  // The Protection texts are taken as they are, without checks; none at all is accepted.
  for (pugi::xml_node n : root.child("Protections").children("Protection"))
    p.protections.emplace_back(n.text().get());

  int index = 0;
  for (pugi::xml_node op : root.child("Operations").children("Operation")) {
    // Operations are numbered from 1 for the messages.
    ++index;
    const std::string where = " in operation " + std::to_string(index);
    for (const char* name : kOperationElements)
      if (!op.child(name)) rd.fail("element " + std::string(name) + " is missing" + where);
    UpdaterOperation o;
    std::string fileName;
    rd.text(op, "Ope_FileName", where, fileName);
    // Whitespace alone counts as an empty name.
    if (rd.error.empty() && trim(fileName).empty()) rd.fail("Ope_FileName is empty" + where);
    // A name that is not UTF-8 names no file, and on Windows cannot even be made a path.
    if (is_utf8(fileName))
      o.fileName = from_utf8(fileName);
    else
      rd.fail("Ope_FileName" + where + " is not UTF-8 text");
    // The hexadecimal parse runs only when the element was read; the text as written is kept
    // beside the parsed value.
    if (rd.text(op, "Ope_Start_Address", where, o.startAddressText) &&
        !parse_hex_u32(o.startAddressText, o.startAddress))
      rd.fail("Ope_Start_Address" + where + " holds \"" + o.startAddressText +
              "\", not a hexadecimal address such as 0x07000");
    rd.number(op, "Ope_Memory_Type", where, 0, 255, o.memoryType);
    rd.number(op, "Ope_Bank_Type", where, 0, 255, o.bankType);
    rd.flag(op, "Ope_Read_Back", where, o.readBack);
    rd.flag(op, "Ope_GoToApp_After", where, o.goToAppAfter);
    // An operation is stored even when its fields failed, so parameters stay filled as far as they
    // could be read.
    p.operations.push_back(std::move(o));
  }
  // An empty Operations list is reported only when nothing else failed first.
  if (rd.error.empty() && p.operations.empty()) rd.fail("Operations holds no Operation element");

  // ok depends on the collected error alone.
  result.ok = rd.error.empty();
  result.error = rd.error;
  return result;
}

}  // namespace tq520::update
