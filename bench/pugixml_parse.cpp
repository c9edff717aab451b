// The floor the compiler is measured against: a process that only parses the three
// project files of a folder with pugixml, with the options the project readers use,
// and links nothing else.
//
//   bench_pugixml_parse PROJECT_DIR
#include <pugixml.hpp>

#include <string>

#include "core/util/XmlFile.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  for (const char* name : {"ParGen.xml", "LoRaWAN_Gateway.xml", "ModbusTCPM_SetAccess.xml"}) {
    pugi::xml_document doc;
    if (!doc.load_file((std::string(argv[1]) + "/" + name).c_str(), tq520::kXmlParseOptions)) return 1;
  }
  return 0;
}
