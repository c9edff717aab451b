// tq520 texts: the built-in English table as a language file, the template from
// which a translator starts.
#include <iostream>
#include <string>

#include "cli/Commands.hpp"
#include "core/util/XmlFile.hpp"
#include "core/text/TextTable.hpp"

namespace tq520::cli {

void register_texts(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "texts", "Print the built-in English texts as a language file (UTF-8 with byte-order mark)");
  // The option binds to this string by reference, and the callback that reads it runs after
  // register_texts has returned. A static lets the capture-less lambda see it.
  static std::string output;
  cmd->add_option("-o,--output", output, "Write the language file here instead of to standard output");
  cmd->callback([] {
    TextTable table;
    Fill_English_Texts(table);
    const std::vector<std::string> header = {
        "TQ520 configurator texts, English. Save a copy as <Language>.lng in the LANGUAGE folder "
        "and translate the text after \"= \".",
        "Keep the STR index and every %d. Text between \xC2\xB6 marks keeps its blanks at both "
        "ends; \"/#/\" starts a note. Lines not starting with STR are ignored."};
    const LanguageFileOutput file = write_language_file(table, header);
    // An entry that cannot be written is only reported. The file is still written, and the entry
    // turns the final exit code to 1.
    for (int index : file.unwritable)
      std::cerr << "text " << index << " cannot be written as a language-file entry\n";

    if (output.empty()) {
      std::cout.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
      std::cout.flush();
      // The stream is checked after the flush, so a failure while the buffered bytes go out is
      // caught as well.
      if (!std::cout) {
        std::cerr << "tq520 texts: standard output cannot be written\n";
        exit_code() = 1;
        return;
      }
    } else {
      std::string error;
      if (!write_file_atomic(output, file.bytes, &error)) {
        std::cerr << "tq520 texts: " << output << ": " << error << "\n";
        exit_code() = 1;
        return;
      }
    }
    // This is reached only once the bytes are out: 0 when every text was written, 1 when any was
    // not.
    exit_code() = file.unwritable.empty() ? 0 : 1;
  });
}

}  // namespace tq520::cli
