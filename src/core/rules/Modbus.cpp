/*
 * Holds the Modbus read and write request tables, moves them to and from the Modbus XML file
 * through pugixml, and judges their rows. parse_modbus_set_access finds the two lists below the
 * root. read_list turns each list's row elements into cells, filling left-out optional attributes
 * with fallbacks, and the writer does the reverse while skipping empty rows. The Topic column is
 * stored in the file as an index into ModbusTables::topics and shown as that topic's text. Every
 * check goes through check_table, which reports each judged row's first failure to a callback that
 * decides whether the walk goes on.
 */
#include "core/rules/Modbus.hpp"

#include <algorithm>
#include <functional>
#include <limits>

#include "core/rules/ListEnd.hpp"
#include "core/util/TextUtil.hpp"
#include "core/util/XmlFile.hpp"

namespace tq520 {

namespace fs = std::filesystem;
using rules::CellKind;
using rules::ColumnDef;

namespace {

constexpr const char* kVersionComment = "SW_VERSION = 1.000";
constexpr const char* kReadList = "Modbus_Read";
constexpr const char* kWriteList = "Modbus_Write";
constexpr const char* kRowElement = "row";

// Sets every field these tables use; items stays empty unless a list's entries are passed.
ColumnDef col(int title, int hint, CellKind kind, int width, std::uint32_t colour,
               std::vector<std::string> items = {}) {
  ColumnDef c;
  c.title = title;
  c.hint = hint;
  c.kind = kind;
  c.width = width;
  c.colour = colour;
  c.items = std::move(items);
  return c;
}

constexpr std::uint32_t kEnableColour = 0xFFD8B0, kSlaveColour = 0xE0FAFE, kTimeColour = 0xA8FFA8,
                        kDataColour = 0xFCD6F4, kSwapColour = 0xFFFFA8, kTopicColour = 0xD5D5FF,
                        kNoteColour = 0xFFFFFF;

// A new request is enabled: the Enable cells of an emptied table hold "Y".
const std::vector<ColumnDef>& read_defs() {
  // Built once; indexing the vector by modbus_read constants requires that entry i describes
  // column i, with entry 0 standing before Enable.
  static const std::vector<ColumnDef> defs = [] {
    const auto T = CellKind::Text, C = CellKind::Check, L = CellKind::List;
    std::vector<ColumnDef> c = {
        col(1808, -1, T, 40, kNoteColour),
        col(1809, 1869, C, 50, kEnableColour),
        col(1810, 1870, T, 101, kSlaveColour),
        col(1811, 1871, T, 45, kSlaveColour),
        col(1812, 1872, T, 55, kSlaveColour),
        col(1813, 1873, L, 100, kSlaveColour,
            {"Coil Status", "Input Status", "Holding Register", "Input Register"}),
        col(1814, 1874, T, 55, kSlaveColour),
        col(1815, 1875, T, 45, kSlaveColour),
        col(1816, 1876, T, 60, kTimeColour),
        col(1817, 1877, T, 64, kTimeColour),
        col(1818, 1878, L, 60, kDataColour, rules::number_items(kModbusDataBytes)),
        col(1819, 1879, L, 60, kDataColour, rules::number_items(8)),
        col(1820, 1880, C, 40, kSwapColour),
        col(1900, 1902, C, 80, kSwapColour),
        col(1862, 1881, L, 120, kTopicColour),
        col(1821, 1882, T, 140, kNoteColour),
    };
    c[modbus_read::Topic].hidden = true;  // kept and written, never shown nor checked
    c[modbus_read::Enable].initial = "Y";
    return c;
  }();
  return defs;
}

const std::vector<ColumnDef>& write_defs() {
  static const std::vector<ColumnDef> defs = [] {
    const auto T = CellKind::Text, C = CellKind::Check, L = CellKind::List;
    std::vector<ColumnDef> c = {
        col(1822, -1, T, 40, kNoteColour),
        col(1823, 1883, C, 50, kEnableColour),
        col(1824, 1884, T, 101, kSlaveColour),
        col(1825, 1885, T, 45, kSlaveColour),
        col(1826, 1886, T, 55, kSlaveColour),
        col(1827, 1887, L, 100, kSlaveColour, {"Coil Status", "Holding Register"}),
        col(1828, 1888, T, 55, kSlaveColour),
        col(1829, 1889, T, 45, kSlaveColour),
        col(1830, 1890, T, 60, kTimeColour),
        col(1831, 1891, C, 66, kTimeColour),
        col(1832, 1892, C, 56, kTimeColour),
        col(1833, 1893, T, 62, kTimeColour),
        col(1834, 1894, L, 55, kDataColour, rules::number_items(kModbusDataBytes)),
        col(1835, 1895, L, 55, kDataColour, rules::number_items(8)),
        col(1836, 1896, C, 40, kSwapColour),
        col(1901, 1903, C, 80, kSwapColour),
        col(1837, 1897, T, 150, kNoteColour),
    };
    c[modbus_write::Enable].initial = "Y";
    return c;
  }();
  return defs;
}

// Element children in document order; text, comments and other node types between rows are passed
// over.
std::vector<pugi::xml_node> element_children(pugi::xml_node parent) {
  std::vector<pugi::xml_node> v;
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) v.push_back(c);
  return v;
}

std::string file_prefix() { return std::string(kModbusFileName) + ": "; }

}  // namespace

// ---- The walk --------------------------------------------------------------------------

ModbusParse parse_modbus_set_access(const pugi::xml_document& doc) {
  ModbusParse p;
  p.root = doc.document_element();
  // Only recorded here: read_modbus_set_access refuses such a document before it looks at p.error,
  // and a document with no element at all gives a null root, whose child lookups below are null
  // too.
  p.rootNotFirst = first_node(doc) != p.root;
  const pugi::xml_node reads = p.root.child(kReadList);
  if (!reads) {
    p.error = file_prefix() + "Modbus_Read is missing below the root element";
    return p;
  }
  const pugi::xml_node writes = p.root.child(kWriteList);
  if (!writes) {
    p.error = file_prefix() + "Modbus_Write is missing below the root element";
    return p;
  }
  p.reads = element_children(reads);
  p.writes = element_children(writes);
  return p;
}

// ---- Tables ----------------------------------------------------------------------------

ModbusTables::ModbusTables()
    : read(read_defs(), kModbusTableRows), write(write_defs(), kModbusTableRows) {
  // Both tables have kModbusTableRows rows; reset leaves them empty with the Topic list filled.
  reset();
}

// Clears both tables, then copies topics into the Topic column's items, so calling it again after
// topics changes brings the list in line.
void ModbusTables::reset() {
  read.clear();
  write.clear();
  read.changeDef(modbus_read::Topic).items = topics;
}

// Linear search giving the first match, so with duplicate topics the lowest index wins; text not
// in the list gives -1, which the writer stores as it is.
int Get_Index_From_Topic(const std::vector<std::string>& topics, std::string_view text) {
  const auto it = std::find(topics.begin(), topics.end(), text);
  return it == topics.end() ? -1 : static_cast<int>(it - topics.begin());
}

// An index outside 0 .. size-1, including the -1 the reader uses for a value that is not a number,
// gives an empty topic.
std::string Get_Topic_From_Index(const std::vector<std::string>& topics, std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(topics.size())) return {};
  return topics[static_cast<std::size_t>(index)];
}

// ---- Reader ----------------------------------------------------------------------------

namespace {

// Attributes a row may leave out, with the text the cell then takes ("" for the Topic,
// which is derived from the index).
struct Optional {
  const char* name;
  const char* fallback;
};
constexpr Optional kReadOptional[] = {{"Enable", "Y"}, {"Swap", "N"}, {"SwapWord", "N"}, {"Index_Topic", ""}};
constexpr Optional kWriteOptional[] = {{"Enable", "Y"}, {"Swap", "N"}, {"SwapWord", "N"}, {"OnCMD", "N"}};

// Rejects a list longer than the table before touching any cell. count is set before the rows are
// read, so on a later failure the caller must zero it. Attribute a fills column a + 1, since
// column 0 is not read from the file. topicColumn stays N when the list has no Index_Topic
// attribute. A required attribute that is absent stops the read with an error naming the list, the
// row counted from 1 and the attribute, leaving the earlier rows' cells already set.
template <std::size_t N, std::size_t M>
bool read_list(int& count, const std::vector<pugi::xml_node>& rows, const char* list,
               const std::array<const char*, N>& attributes, const Optional (&optional)[M],
               rules::Table& t, const std::vector<std::string>& topics, std::string& error) {
  if (rows.size() > static_cast<std::size_t>(t.rows())) {
    error = file_prefix() + list + " holds " + std::to_string(rows.size()) +
            " rows, more than the " + std::to_string(t.rows()) + " of its table";
    return false;
  }
  count = static_cast<int>(rows.size());
  // What each column falls back to when its attribute is missing, found once.
  std::array<const Optional*, N> fallback{};
  std::size_t topicColumn = N;
  for (std::size_t a = 0; a < N; ++a) {
    const char* name = attributes[a];
    const Optional* opt = std::find_if(std::begin(optional), std::end(optional),
                                       [&](const Optional& o) { return std::string_view(o.name) == name; });
    if (opt != std::end(optional)) fallback[a] = opt;
    if (std::string_view(name) == "Index_Topic") topicColumn = a;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const AttributeValues<N> values(rows[i], attributes);
    for (std::size_t a = 0; a < N; ++a) {
      const char* value = values[a];
      if (!value && !fallback[a]) {
        error = file_prefix() + list + " row " + std::to_string(row) + ": attribute " + attributes[a] +
                " is missing";
        return false;
      }
      std::string text = value ? value : fallback[a]->fallback;
      // A present Index_Topic value is parsed as a number and turned into its topic text; an
      // absent one leaves the cell empty.
      if (a == topicColumn)
        text = value ? Get_Topic_From_Index(topics, parse_int64(value).value_or(-1)) : "";
      t.setText(row, static_cast<int>(a) + 1, std::move(text));
    }
  }
  return true;
}

}  // namespace

ModbusLoad read_modbus_set_access(const pugi::xml_document& doc, ModbusTables& tables) {
  ModbusLoad r;
  // Reset first so that each early return leaves empty tables rather than those of a previous
  // file.
  tables.reset();
  const ModbusParse p = parse_modbus_set_access(doc);
  // Judged before p.ok(), since with no root the missing-list error would otherwise be reported
  // instead.
  if (!p.root || p.rootNotFirst) {
    r.error = file_prefix() + "the first node of the document is not its root element";
    return r;
  }
  if (!p.ok()) {
    r.error = p.error;
    return r;
  }
  // Short-circuit: when the read list fails, the write list is never read.
  if (!read_list(r.readRows, p.reads, kReadList, kModbusReadAttributes, kReadOptional, tables.read,
                 tables.topics, r.error) ||
      !read_list(r.writeRows, p.writes, kWriteList, kModbusWriteAttributes, kWriteOptional, tables.write,
                 tables.topics, r.error)) {
    tables.reset();  // nothing of a file that cannot be read is shown
    r.readRows = r.writeRows = 0;
    return r;
  }
  r.ok = true;
  return r;
}

ModbusLoad load_modbus_set_access(const fs::path& file, ModbusTables& tables) {
  tables.reset();
  pugi::xml_document doc;
  const XmlLoadResult lr = load_xml_file(doc, file);
  ModbusLoad r;
  // An absent file is not an error: the tables stay empty and both row counts stay 0.
  if (lr.missing) {
    r.missing = true;
    return r;
  }
  if (!lr.ok) {
    r.error = lr.error;
    return r;
  }
  return read_modbus_set_access(doc, tables);
}

// ---- Writer ----------------------------------------------------------------------------

void write_modbus_set_access(const ModbusTables& tables, pugi::xml_document& doc) {
  // Clears any earlier content; the version comment is a sibling placed after the root, not inside
  // it.
  doc.reset();
  pugi::xml_node root = doc.append_child(kModbusRootElement);
  doc.append_child(pugi::node_comment).set_value(kVersionComment);

  pugi::xml_node reads = root.append_child(kReadList);
  // Rows past those in use are empty: they are skipped without a look.
  for (int r = 1, end = rules::rows_in_use(tables.read); r <= end; ++r) {
    // Skipped empty rows make the rows below move up, so a row's position in the file can differ
    // from its row number in the table.
    if (rules::modbus_row_content(tables.read, r) == RowContent::Empty) continue;
    pugi::xml_node row = reads.append_child(kRowElement);
    for (int c = 1; c <= modbus_read::kColumns; ++c) {
      const char* name = kModbusReadAttributes[static_cast<std::size_t>(c - 1)];
      // The Topic cell is written as its index in topics, e.g. the third topic as 2.
      if (c == modbus_read::Topic)
        row.append_attribute(name).set_value(
            std::to_string(Get_Index_From_Topic(tables.topics, tables.read.text(r, c))).c_str());
      else
        row.append_attribute(name).set_value(tables.read.text(r, c).c_str());
    }
  }
  pugi::xml_node writes = root.append_child(kWriteList);
  for (int r = 1, end = rules::rows_in_use(tables.write); r <= end; ++r) {
    if (rules::modbus_row_content(tables.write, r) == RowContent::Empty) continue;
    pugi::xml_node row = writes.append_child(kRowElement);
    for (int c = 1; c <= modbus_write::kColumns; ++c)
      row.append_attribute(kModbusWriteAttributes[static_cast<std::size_t>(c - 1)])
          .set_value(tables.write.text(r, c).c_str());
  }
}

bool save_modbus_set_access(const ModbusTables& tables, const fs::path& file, std::string* error) {
  pugi::xml_document doc;
  write_modbus_set_access(tables, doc);
  return save_xml_atomic(doc, file, error);
}

// ---- Check -----------------------------------------------------------------------------

ModbusBits modbus_request_bits(std::int64_t position, std::int64_t points, std::int64_t bit,
                               bool status) {
  // Status points are bits starting at bit within byte position, e.g. position 2, bit 3, 10 points
  // gives bits 19 to 28, ending in byte 3. Register points take two bytes each and ignore bit,
  // e.g. position 2 with 10 points gives bits 16 to 175, ending in byte 21.
  if (status) return {position * 8 + bit, position * 8 + bit + points - 1};
  return {position * 8, (position + 2 * points) * 8 - 1};
}

bool Check_IP_Address(std::string_view text) {
  if (text.empty()) return true;
  std::string_view rest = text;
  for (int part = 1; part <= 4; ++part) {
    std::string_view piece;
    if (part < 4) {
      const std::size_t dot = rest.find('.');
      if (dot == std::string_view::npos) {
        piece = {};
        rest = {};
      } else {
        piece = rest.substr(0, dot);
        rest = rest.substr(dot + 1);
      }
    } else {
      piece = rest;
    }
    const std::int64_t n = parse_int64(piece).value_or(-1);
    if (n < 0 || n > 255) return true;
  }
  return false;
}

namespace {

// The texts of one table's checks.
struct CheckTexts {
  // Text indices of each failure, then the limits: the smallest poll time and the most points for
  // register and for status types.
  int ip, port, slave, type, address, npoint, poll, maxError, position, bit, tooMany, missingKey;
  std::int64_t pollMin;
  std::int64_t regMax, statusMax;
};
constexpr CheckTexts kReadTexts{1839, 1840, 1841, 1842, 1843, 1844, 1899, 1846, 1847, 1848, 1849,
                                3000, 1, 125, 2000};
constexpr CheckTexts kWriteTexts{1850, 1851, 1852, 1853, 1854, 1855, 1856, 1857, 1858, 1859, 1860,
                                 3001, 0, 123, 1968};
// First piece of every failure message, followed by the row number and the failure's own text.
constexpr int kTextErrorRow = 1838;
// The types whose points are bits, per table.
const std::vector<std::string> kReadStatusTypes{"COIL STATUS", "INPUT STATUS"};
const std::vector<std::string> kWriteStatusTypes{"COIL STATUS"};
// Upper bound of both the poll time and the max error.
constexpr std::int64_t kMaxTime = 100000000;

// The columns one check looks at, per table.
struct Columns {
  // The same check runs on both tables; only the column numbers differ.
  int enable, ip, port, slave, type, address, npoint, poll, maxError, position, bit;
};
constexpr Columns kReadColumns{modbus_read::Enable,   modbus_read::IP_Address, modbus_read::Port,
                               modbus_read::Slave_ID, modbus_read::Type,       modbus_read::Address,
                               modbus_read::NPoint,   modbus_read::PollTime,   modbus_read::MaxError,
                               modbus_read::Position, modbus_read::Bit};
constexpr Columns kWriteColumns{modbus_write::Enable,   modbus_write::IP_Address, modbus_write::Port,
                                modbus_write::Slave_ID, modbus_write::Type,       modbus_write::Address,
                                modbus_write::NPoint,   modbus_write::PollTime,   modbus_write::MaxError,
                                modbus_write::Position, modbus_write::Bit};

// Which rows a walk judges. The editor judges every row of its table but the empty ones,
// which its writer skips. A file check judges the rows of the file (fileRows of them),
// where an empty row that is enabled is judged too: the compiler would read it. Either
// walk can be kept to the rows first .. last.
struct Walk {
  bool file = false;
  int fileRows = 0;
  int first = 1;
  int last = std::numeric_limits<int>::max();
};

// Walks the rows of a table and hands each judged row's first failure to `found`, which
// returns false to stop; false when it stopped. A row that holds data without its Slave
// IP Address fails first whether it is enabled or not; otherwise only enabled rows are
// checked.
bool check_table(const rules::Table& t, int table, const Columns& col, const CheckTexts& tx,
                 const std::vector<std::string>& statusTypes, const Walk& walk,
                 const std::function<bool(const ModbusFailure&)>& found) {
  // A cell that is not a number gives -1, which every range check below rejects, since no lower
  // bound is under 0.
  const auto number = [&](int r, int c) { return parse_int64(t.text(r, c)).value_or(-1); };
  // The editor passes empty rows by, and the rows past those in use are all empty.
  const int end = std::min(walk.file ? std::min(walk.fileRows, t.rows()) : rules::rows_in_use(t), walk.last);
  // A first below 1 is raised to 1, and a first beyond end checks nothing.
  for (int r = std::max(walk.first, 1); r <= end; ++r) {
    const auto failure = [&]() -> std::optional<ModbusFailure> {
      // E.g. a read row 4 with 200 holding-register points gives the pieces 1838, 4, 1844 and the
      // limit 125.
      const auto fail = [&](int column, int text, std::optional<std::int64_t> limit = {}) {
        ModbusFailure f{rules::MessageLine().text(kTextErrorRow).number(r).text(text), table, r,
                        column};
        if (limit) f.message.number(*limit);
        return f;
      };
      // Read before the content is judged, because in a file walk an empty row that is enabled is
      // still reported as a missing key.
      const bool enabled = rules::check_text_on(t.text(r, col.enable));
      switch (rules::modbus_row_content(t, r)) {
        case RowContent::Empty:
          if (walk.file && enabled) return fail(col.ip, tx.missingKey);
          return std::nullopt;
        case RowContent::MissingKey: return fail(col.ip, tx.missingKey);
        case RowContent::Keyed: break;
      }
      // Rows holding their key but not enabled pass without their values being checked.
      if (!enabled) return std::nullopt;
      if (Check_IP_Address(t.text(r, col.ip))) return fail(col.ip, tx.ip);
      const std::int64_t port = number(r, col.port);
      if (port < 0 || port > 65535) return fail(col.port, tx.port);
      const std::int64_t slave = number(r, col.slave);
      if (slave < 1 || slave > 247) return fail(col.slave, tx.slave);
      // The type must be one of the list's items in any case, and without blanks around
      // it: the compiler reads it upper-cased but untrimmed, so any other text would reach
      // the device as function code 0.
      const std::string type = to_upper_ascii(t.text(r, col.type));
      const auto& items = t.def(col.type).items;
      if (std::none_of(items.begin(), items.end(),
                       [&](const std::string& i) { return to_upper_ascii(i) == type; }))
        return fail(col.type, tx.type);
      // Status types count their points in bits and use the Bit column; any other type counts
      // registers.
      const bool status =
          std::find(statusTypes.begin(), statusTypes.end(), type) != statusTypes.end();
      const std::int64_t address = number(r, col.address);
      if (address < 0 || address > 65535) return fail(col.address, tx.address);
      // E.g. on the read table, COIL STATUS allows 1 to 2000 points and a register type 1 to 125.
      const std::int64_t maxPoints = status ? tx.statusMax : tx.regMax;
      const std::int64_t points = number(r, col.npoint);
      if (points < 1 || points > maxPoints) return fail(col.npoint, tx.npoint, maxPoints);
      const std::int64_t poll = number(r, col.poll);
      if (poll < tx.pollMin || poll > kMaxTime) return fail(col.poll, tx.poll);
      const std::int64_t maxError = number(r, col.maxError);
      if (maxError < 0 || maxError > kMaxTime) return fail(col.maxError, tx.maxError);
      const std::int64_t position = number(r, col.position);
      if (position < 0 || position > kModbusDataBytes - 1)
        return fail(col.position, tx.position, kModbusDataBytes - 1);
      std::int64_t bit = 0;
      if (status) {
        // A start bit outside 0 .. 7 (or not a number) would move the last byte anywhere.
        bit = number(r, col.bit);
        if (bit < 0 || bit > 7) return fail(col.bit, tx.bit);
      }
      // Last byte the request reaches, e.g. a register request at position 2 with 10 points ends
      // in byte 21 and fails only when the data area is 21 bytes or fewer.
      const std::int64_t last = modbus_request_bits(position, points, bit, status).lastBit / 8;
      if (last >= kModbusDataBytes) return fail(col.position, tx.tooMany);
      return std::nullopt;
    }();
    if (failure && !found(*failure)) return false;
  }
  return true;
}

}  // namespace

namespace {

// The read table is table 0 and the write table is table 1; once found stops the walk during the
// read table, the write table is never checked.
void walk_checks(const ModbusTables& tables, const Walk& reads, const Walk& writes,
                 const std::function<bool(const ModbusFailure&)>& found) {
  if (!check_table(tables.read, 0, kReadColumns, kReadTexts, kReadStatusTypes, reads, found)) return;
  check_table(tables.write, 1, kWriteColumns, kWriteTexts, kWriteStatusTypes, writes, found);
}

}  // namespace

// The first failure in the order read rows, then write rows, each by row number; nullopt when
// every judged row passes.
std::optional<ModbusFailure> Controllo_dati(const ModbusTables& tables) {
  std::optional<ModbusFailure> first;
  walk_checks(tables, {}, {}, [&](const ModbusFailure& f) {
    first = f;
    return false;
  });
  return first;
}

// Every judged row's first failure in both tables, in the editor's walk that passes over empty
// rows.
std::vector<ModbusFailure> Controllo_dati_All(const ModbusTables& tables) {
  std::vector<ModbusFailure> all;
  walk_checks(tables, {}, {}, [&](const ModbusFailure& f) {
    all.push_back(f);
    return true;
  });
  return all;
}

// Table 0 is the read table and any other value selects the write table; only rows first to last
// are judged.
std::vector<ModbusFailure> check_modbus_table_rows(const ModbusTables& tables, int table, int first,
                                                   int last) {
  std::vector<ModbusFailure> all;
  const auto collect = [&](const ModbusFailure& f) {
    all.push_back(f);
    return true;
  };
  const Walk rows{false, 0, first, last};
  if (table == 0)
    check_table(tables.read, 0, kReadColumns, kReadTexts, kReadStatusTypes, rows, collect);
  else
    check_table(tables.write, 1, kWriteColumns, kWriteTexts, kWriteStatusTypes, rows, collect);
  return all;
}

// File walk: readRows and writeRows are the row counts the load reported, so empty enabled rows
// within them are judged too.
std::vector<ModbusFailure> check_modbus_rows(const ModbusTables& tables, int readRows,
                                             int writeRows) {
  std::vector<ModbusFailure> all;
  walk_checks(tables, {true, readRows}, {true, writeRows}, [&](const ModbusFailure& f) {
    all.push_back(f);
    return true;
  });
  return all;
}

// An absent file loads as empty tables with zero rows, so it yields no failures and stays
// readable; failure is the first of failures, read table first.
ModbusFileCheck check_modbus_file(const fs::path& file) {
  ModbusFileCheck c;
  ModbusTables tables;
  const ModbusLoad r = load_modbus_set_access(file, tables);
  if (!r.ok && !r.missing) {
    c.readable = false;
    c.error = r.error;
    return c;
  }
  c.failures = check_modbus_rows(tables, r.readRows, r.writeRows);
  if (!c.failures.empty()) c.failure = c.failures.front();
  return c;
}

}  // namespace tq520
