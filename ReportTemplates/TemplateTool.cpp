// Builds an .xlsx template workbook from its text source:
//   zk_template_tool SOURCE.xlsx.txt OUTPUT.xlsx
#include <fstream>
#include <iostream>
#include <sstream>

#include "TemplateSource.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zk_template_tool SOURCE OUTPUT.xlsx\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  // The source is read whole because BuildTemplate takes it as one string, along with its path.
  std::stringstream text;
  text << in.rdbuf();
  try {
    TWorkbook book;
    BuildTemplate(text.str(), argv[1], book);
    // Reached only when BuildTemplate has returned, so a source it rejects with an exception never
    // gets as far as writing argv[2].
    book.SaveToFile(argv[2]);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
