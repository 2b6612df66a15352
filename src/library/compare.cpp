// The comparison blocks: the b entries (two bytes), the w entries (a word and a byte), the
// plain entries (two words) and the common test t@st. Left operand in PP0:PP0H, right
// operand's low byte in W (its high byte in PP1H for the plain entries). The relation codes
// are = 2, >= 3, > 1, <= 6, < 4, <> 5; the outcome is 1 greater, 2 equal, 4 less.
#include "library/writer.h"

namespace {

using R = TLibraryRequests;

// A b entry clears the left high byte and runs into its w entry.
void Byte_entry(LibraryWriter& w, const char* label, std::uint8_t R::*next) {
  w.Code_at(label, "clrf " + w.Reg("PP0H"));
  w.Request(next);
}

// A w entry clears the right high byte and runs into its plain entry.
void Word_byte_entry(LibraryWriter& w, const char* label, std::uint8_t R::*next) {
  w.Code_at(label, "clrf " + w.Reg("PP1H"));
  w.Request(next);
}

// A plain entry stores the right low byte, loads the relation code and goes to t@st
// (t@ne runs into it, t@st being the next block).
void Word_entry(LibraryWriter& w, const char* label, int code, bool jumps) {
  w.Code_at(label, "movwf " + w.Reg("PP1"));
  w.Code("movlw " + std::to_string(code));
  if (jumps) w.Code("goto t@st");
  w.Request(&R::need_t_st);
}

}  // namespace

void Write_t_eb(LibraryWriter& w) { Byte_entry(w, "t@eb", &R::need_t_ew); }
void Write_t_geb(LibraryWriter& w) { Byte_entry(w, "t@geb", &R::need_t_gew); }
void Write_t_gtb(LibraryWriter& w) { Byte_entry(w, "t@gtb", &R::need_t_gtw); }
void Write_t_leb(LibraryWriter& w) { Byte_entry(w, "t@leb", &R::need_t_lew); }
void Write_t_ltb(LibraryWriter& w) { Byte_entry(w, "t@ltb", &R::need_t_ltw); }
void Write_t_neb(LibraryWriter& w) { Byte_entry(w, "t@neb", &R::need_t_new); }

void Write_t_ew(LibraryWriter& w) { Word_byte_entry(w, "t@ew", &R::need_t_e); }
void Write_t_gew(LibraryWriter& w) { Word_byte_entry(w, "t@gew", &R::need_t_ge); }
void Write_t_gtw(LibraryWriter& w) { Word_byte_entry(w, "t@gtw", &R::need_t_gt); }
void Write_t_lew(LibraryWriter& w) { Word_byte_entry(w, "t@lew", &R::need_t_le); }
void Write_t_ltw(LibraryWriter& w) { Word_byte_entry(w, "t@ltw", &R::need_t_lt); }
void Write_t_new(LibraryWriter& w) { Word_byte_entry(w, "t@new", &R::need_t_ne); }

void Write_t_e(LibraryWriter& w) { Word_entry(w, "t@e", 2, true); }
void Write_t_ge(LibraryWriter& w) { Word_entry(w, "t@ge", 3, true); }
void Write_t_gt(LibraryWriter& w) { Word_entry(w, "t@gt", 1, true); }
void Write_t_le(LibraryWriter& w) { Word_entry(w, "t@le", 6, true); }
void Write_t_lt(LibraryWriter& w) { Word_entry(w, "t@lt", 4, true); }
void Write_t_ne(LibraryWriter& w) { Word_entry(w, "t@ne", 5, false); }

// The high bytes decide when they differ, else the low bytes; the flags of that
// subtraction give 4 (borrow: less), 1 (greater) or 2 (equal), which is ANDed with the
// relation code. Both cores return W = 1 when the relation holds, else 0, with Z clear when
// it holds (LOOKDOWNL reads the flag). The 12-bit core returns through its own retlw pair,
// since the common exit's "retlw 0" would clear W.
void Write_t_st(LibraryWriter& w) {
  const std::string code = w.Reg(w.core12 ? "PP4" : "GPR");
  w.Code_at("t@st", "movwf " + code);
  w.Code("movfw " + w.Reg("PP1H"));
  w.Code("subwf " + w.Reg("PP0H") + ",w");
  w.Code("skpz");
  w.Code("goto $ + 3");
  w.Code("movfw " + w.Reg("PP1"));
  w.Code("subwf " + w.Reg("PP0") + ",w");
  w.Code("movlw 4");
  w.Code("skpnc");
  w.Code("movlw 1");
  w.Code("skpnz");
  w.Code("movlw 2");
  w.Code("andwf " + code + ",w");
  w.Code("skpz");
  if (w.core12) {
    w.Code("retlw 1");
    w.Code("retlw 0");
  } else {
    w.Code("movlw 1");
    w.Code("goto i@nt");
    w.Request(&R::need_i_nt);
  }
}
