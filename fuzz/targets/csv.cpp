// CSV files of bulk editing: the reader on any bytes (a sound file written back must read
// the same), then the import with its checks; the first input byte chooses the table
// (devices, uplink or downlink rules, Modbus reads or writes), the mode and appending. A
// device list that imports cleanly must survive its own export and import unchanged
// (checked on one input in four).
#include <cstdint>
#include <string_view>

#include "FuzzSupport.hpp"
#include "core/exchange/Delimited.hpp"
#include "core/exchange/TableCsv.hpp"
#include "core/text/TextTable.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq520::rules;
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const CsvDocument doc = parse_csv(bytes);
  if (doc.ok()) {
    TextRows rows;
    for (const TextRecord& r : doc.records) rows.push_back(r.fields);
    const CsvDocument again = parse_csv(write_csv(rows, doc.delimiter));
    TextRows back;
    for (const TextRecord& r : again.records) back.push_back(r.fields);
    if (!again.ok() || back != rows) __builtin_trap();
  }

  static const tq520::TextTable english = [] {
    tq520::TextTable t;
    tq520::Fill_English_Texts(t);
    return t;
  }();
  const CsvTable tables[] = {CsvTable::Devices, CsvTable::Uplink, CsvTable::Downlink,
                             CsvTable::ModbusRead, CsvTable::ModbusWrite};
  const CsvTable table = tables[choice % 5];
  const bool gateway = (choice & 8) == 0;
  const bool append = (choice & 16) != 0;
  if (is_lorawan_table(table)) {
    // Emptied after each input too, so that an input frees what it made (libFuzzer runs
    // an input twice over when it ends holding more memory than it began with).
    static tq520::DeviceList devices, again;
    struct Emptied {
      ~Emptied() { devices.reset(), again.reset(); }
    } emptied;
    devices.reset();
    const ImportResult r = import_lorawan_csv(bytes, table, append, devices, gateway, "EU868", english);
    // A device list that imports without a problem comes back the same from its export.
    if (r.ok() && table == CsvTable::Devices && tq520::fuzz::run_costly_checks(data, size, 4)) {
      const TextRows rows = export_lorawan_csv(devices, true, CsvTable::Devices);
      again.reset();
      if (!import_lorawan_csv(write_csv(rows, ';'), table, false, again, true, "EU868", english).ok() ||
          export_lorawan_csv(again, true, CsvTable::Devices) != rows)
        __builtin_trap();
    }
  } else {
    // Fresh tables for each input: tables kept from input to input keep every row block
    // earlier inputs wrote, and the import's working copy would copy them all each time.
    // A copy of empty tables shares their column definitions, which making new ones
    // builds again.
    static const tq520::ModbusTables empty;
    tq520::ModbusTables requests = empty;
    (void)import_modbus_csv(bytes, table, append, requests, english);
  }
  return 0;
}
