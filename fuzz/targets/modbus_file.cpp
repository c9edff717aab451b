// ModbusTCPM_SetAccess.xml as the request editor reads it, the check of the rows it holds
// (`tq520 check`), the editor's OK check, and its writer: what the editor saves must read
// back into the same tables (a second save gives the same bytes as the first).
//
// Every input is read once and its rows checked. The parts that cost the same whatever
// the file holds -- making a fresh pair of tables for `tq520 check`, the OK check and the
// two saves, which walk all 1024 rows -- cost several times the rest and run on one input
// in 32.
#include <cstdint>

#include "FuzzSupport.hpp"
#include "core/rules/Modbus.hpp"
#include "core/util/XmlFile.hpp"

namespace {
std::string saved(const tq520::ModbusTables& tables) {
  pugi::xml_document doc;
  tq520::write_modbus_set_access(tables, doc);
  return tq520::xml_to_string(doc);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto file = tq520::fuzz::scratch_dir() / "ModbusTCPM_SetAccess.xml";
  tq520::fuzz::put_file(file, {reinterpret_cast<const char*>(data), size});
  static tq520::ModbusTables tables, again;
  const tq520::ModbusLoad load = tq520::load_modbus_set_access(file, tables);
  if (load.ok) (void)tq520::check_modbus_rows(tables, load.readRows, load.writeRows);
  if (!tq520::fuzz::run_costly_checks(data, size, 32)) return 0;
  (void)tq520::check_modbus_file(file);
  if (!load.ok) return 0;
  (void)tq520::Controllo_dati(tables);
  const std::string first = saved(tables);
  tq520::fuzz::put_file(file, first);
  if (!tq520::load_modbus_set_access(file, again).ok || saved(again) != first) __builtin_trap();
  return 0;
}
