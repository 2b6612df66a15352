// A compile bench for statements: a device with the program's variables and labels, and a
// work file of source lines compiled through the line compiler and the dispatcher in passes
// 3 (errors) and 4 (assembly, warnings).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/driver.h"
#include "core/symbol_fixture.h"
#include "support/lines.h"

// What one compile of some source lines gave: the assembly of pass 4, the errors of pass 3
// and the warnings of pass 4.
struct Outcome {
  Lines assembly;
  Lines errors;
  Lines warnings;
};

// A device with the program's variables: BYTE CNT, WORD W1, BIT FLAG, constant K = 3, a byte
// array ARR, a FLOAT FL, and the labels LOOP, ISR and DBG.
struct Bench {
  SymbolContext s;
  bool remarks = false;

  explicit Bench(const std::string& device = "16F877A", bool interrupt_handler = false)
      : s(device, 3, interrupt_handler) {
    s.Line("");
    std::string cnt = "CNT", w1 = "W1", flag = "FLAG", k = "K";
    Declare_byte_variable(s.c, cnt);
    Declare_word_variable(s.c, w1);
    Declare_bit_variable(s.c, flag);
    s.Line(" ");
    s.c.scan.line_pos = 1;
    Declare_constant(s.c, k, "3");
    Add("ARR", stByteArray);
    Add("FL", stFloat);
    for (const char* label : {"LOOP", "ISR", "DBG"}) s.c.labels.label_table.push_back(label);
    s.Errors();
  }

  void Add(const std::string& name, std::int32_t type) {
    TSymbolEntry e;
    e.name = e.alias = name;
    e.address = 0x40;
    e.type = static_cast<std::uint8_t>(type);
    e.kind = skVariable;
    s.c.symbols.entries.push_back(e);
  }

  std::int32_t Address(const std::string& name) const { return s.Entry(name)->address; }

  // Compiles the lines as the whole work file in one pass and returns its assembly.
  Lines Pass(const Lines& source, int pass, std::int32_t bank = 0) {
    auto& c = s.c;
    s.Start(pass);
    c.driver.source_remarks_enabled = remarks ? 1 : 0;
    c.current_ram_bank = bank;
    c.lists.workfile.Clear();
    for (std::size_t i = 0; i < source.size(); ++i) {
      c.lists.workfile.Append("[][][" + std::to_string(i) + "]" + source[i]);
    }
    c.driver.line_index = 0;
    c.driver.line_count = static_cast<std::int32_t>(source.size());
    c.driver.line_limit = c.driver.line_count;
    Compile_pass_lines(c);
    return c.lists.asmlist.Lines();
  }

  // Passes 1 (labels), 3 and 4 over the source; `bank` is the tracked bank it starts in.
  Outcome Compile(const Lines& source, std::int32_t bank = 0) {
    Outcome out;
    Pass(source, 1, bank);
    Pass(source, 3, bank);
    out.errors = s.Errors();
    out.assembly = Pass(source, 4, bank);
    out.warnings = s.Errors();
    return out;
  }
};


