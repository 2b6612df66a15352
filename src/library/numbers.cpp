// Numbers as text and text as numbers. 14-bit: the output routines out@dec, out@hex and
// out@bin with their signed and byte entries, send@it, out@sign and rep, which send every
// character through the dispatcher ch@snd, and the input routines in@dec, in@hex and
// in@bin, which receive through ch@rcv: one routine serves every channel (LCD, RSOUT,
// SEROUT, RSIN, SERIN). 12-bit: the decimal printer r@dec of RSOUT.
//
// Output: PP2:PP2H = the value, GEN4H = the digit count (0: as many as the value needs,
// leading zeros suppressed through BPF bit 3), GEN4 = the digit positions still to come.
// Input: GEN4H = the most digits to accept (0: up to 256), the value in PP2:PP2H and its low
// byte in W; a '-' before the first digit (GPR bit 5) negates it.
#include "library/writer.h"

namespace {

using R = TLibraryRequests;

// SEROUT with a time-out: every character may time out (carry clear), and a routine that
// ends normally sets the carry.
bool Output_times_out(const LibraryWriter& w) { return w.r.need_sro_t != 0; }
bool Input_times_out(const LibraryWriter& w) {
  return w.r.need_srin_t != 0 || w.r.need_rsin2 != 0 || w.r.need_srin_ft != 0;
}

// After a call that may time out: return at once with the carry clear.
void Output_timeout_test(LibraryWriter& w) {
  if (!Output_times_out(w)) return;
  w.Code("skpc");
  w.Code("return");
}
void Input_timeout_test(LibraryWriter& w) {
  if (!Input_times_out(w)) return;
  w.Code("skpc");
  w.Code("return");
}

// The head of the three output routines: leading zeros suppressed without a digit count;
// GEN4 := the number of digit positions.
void Output_head(LibraryWriter& w, const std::string& label, int positions) {
  const std::string bpf = w.Reg("BPF"), gen4h = w.Reg("GEN4H");
  w.Code_at(label, "bcf " + bpf + ",3");
  w.Code("movf " + gen4h + ",f");
  w.Code("skpnz");
  w.Code("bsf " + bpf + ",3");
  w.Code("movlw " + std::to_string(positions));
  w.Code("movwf " + w.Reg("GEN4"));
}

// The byte entries: "b" clears the digit count, "c" takes W as the value; the signed ones
// extend its sign into PP2H. The word routine follows.
void Byte_entries(LibraryWriter& w, const std::string& word_label, bool is_signed) {
  const std::string pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H");
  w.Code_at(word_label + "b", "clrf " + w.Reg("GEN4H"));
  w.Code_at(word_label + "c", "movwf " + pp2);
  w.Code("clrf " + pp2h);
  if (is_signed) {
    w.Code("btfsc " + pp2 + ",7");
    w.Code("decf " + pp2h + ",f");
  }
}

// A signed word routine: the sign first, then the unsigned routine.
void Signed_word(LibraryWriter& w, const std::string& label, const std::string& unsigned_label,
                 std::uint8_t TLibraryRequests::*unsigned_flag) {
  w.Code_at(label, "call out@sign");
  Output_timeout_test(w);
  w.Code("goto " + unsigned_label);
  w.Request(&R::need_out_sign);
  w.Request(unsigned_flag);
}

void Set_carry_if_timing_out(LibraryWriter& w) {
  if (Output_times_out(w)) w.Code("setc");
}

// The start of an input routine: value 0, no sign yet.
void Input_start(LibraryWriter& w, const std::string& label) {
  w.Code_at(label, "clrf " + w.Reg("PP2"));
  w.Code("clrf " + w.Reg("PP2H"));
  w.Code("bcf " + w.Reg("GPR") + ",5");
  w.in_bnf = true;
  w.Request(&R::need_ch_rcv);
}

// At the skip label: receive; a '-' marks a negative number; W := the character again.
void Input_receive_first(LibraryWriter& w, const std::string& label) {
  const std::string pp1 = w.Reg("PP1");
  w.Code_at(label, "call ch@rcv");
  Input_timeout_test(w);
  w.Code("movwf " + pp1);
  w.Code("xorlw 45");
  w.Code("skpnz");
  w.Code("bsf " + w.Reg("GPR") + ",5");
  w.Code("movfw " + pp1);
}

// One more digit allowed? Else the number ends; then the next character.
void Input_next(LibraryWriter& w) {
  w.Code("decfsz " + w.Reg("GEN4H") + ",f");
  w.Code("goto $ + 2");
  w.Code("goto in@bnf");
  w.Code("call ch@rcv");
  Input_timeout_test(w);
}

// in@bnf: the sign, W := the low byte, the carry set for a receiver with a time-out.
void Write_in_bnf(LibraryWriter& w) {
  const std::string pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H");
  w.Code_at("in@bnf", "btfss " + w.Reg("GPR") + ",5");
  w.Code("goto $ + 6");
  w.Code("comf " + pp2 + ",f");
  w.Code("comf " + pp2h + ",f");
  w.Code("incf " + pp2 + ",f");
  w.Code("skpnz");
  w.Code("incf " + pp2h + ",f");
  w.Code("movfw " + pp2);
  if (Input_times_out(w)) w.Code("setc");
  w.Code("goto i@nt");
  w.Request(&R::need_i_nt);
}

// The shared in@bnf piece follows the last input block that is written.
void Finish_input_block(LibraryWriter& w, bool last) {
  if (last) Write_in_bnf(w);
}

}  // namespace

void Write_in_bin(LibraryWriter& w) {
  const std::string pp1 = w.Reg("PP1"), pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H");
  Input_start(w, "in@bin");
  Input_receive_first(w, "in@binb");
  w.Code("addlw 206");   // '2' and above: no digit
  w.Code("skpnc");
  w.Code("goto in@binb");
  w.Code("addlw 2");     // '0' and '1' carry
  w.Code("skpc");
  w.Code("goto in@binb");
  w.Code_at("in@bnl", "movwf " + pp1);
  w.Code("rrf " + pp1 + ",f");
  w.Code("rlf " + pp2 + ",f");
  w.Code("rlf " + pp2h + ",f");
  Input_next(w);
  w.Code("addlw 206");
  w.Code("skpnc");
  w.Code("goto in@bnf");
  w.Code("addlw 2");
  w.Code("skpnc");
  w.Code("goto in@bnl");
  w.Code("goto in@bnf");
  Finish_input_block(w, !w.r.need_in_hex && !w.r.need_in_dec);
}

void Write_in_hex(LibraryWriter& w) {
  const std::string pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H"), pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H");
  Input_start(w, "in@hex");
  Input_receive_first(w, "in@hexb");
  w.Code("call hx@dg");
  w.Code("skpc");
  w.Code("goto in@hexb");
  w.Code_at("in@hxl1", "movwf " + pp1);
  w.Code("movlw 4");
  w.Code("movwf " + pp1h);
  w.Code_at("in@hxm", "clrc");
  w.Code("rlf " + pp2 + ",f");
  w.Code("rlf " + pp2h + ",f");
  w.Code("decfsz " + pp1h + ",f");
  w.Code("goto in@hxm");
  w.Code("movfw " + pp1);
  w.Code("iorwf " + pp2 + ",f");
  Input_next(w);
  w.Code("call hx@dg");
  w.Code("skpc");
  w.Code("goto in@bnf");
  w.Code("goto in@hxl1");
  // hx@dg: W = a character; the carry set and W = its value for '0'-'9' and 'A'-'F'.
  w.Code_at("hx@dg", "addlw 198");   // c - 58
  w.Code("skpc");
  w.Code("goto hx@09");
  w.Code("addlw 249");               // c - 65
  w.Code("skpc");
  w.Code("return");
  w.Code("addlw 250");               // c - 71: a carry is past 'F'
  w.Code("skpnc");
  w.Code("goto hx@no");
  w.Code("addlw 16");                // c - 55, with the carry set
  w.Code("return");
  w.Code_at("hx@no", "clrc");
  w.Code("return");
  w.Code_at("hx@09", "addlw 10");    // c - 48, a carry for '0' and above
  w.Code("return");
  Finish_input_block(w, !w.r.need_in_dec);
}

void Write_in_dec(LibraryWriter& w) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1"), pp2 = w.Reg("PP2"),
                    pp2h = w.Reg("PP2H");
  Input_start(w, "in@dec");
  Input_receive_first(w, "in@decb");
  w.Code("addlw 198");   // ':' and above: no digit
  w.Code("skpnc");
  w.Code("goto in@decb");
  w.Code("addlw 10");    // '0' to '9' carry
  w.Code("skpc");
  w.Code("goto in@decb");
  // value := value * 10 + digit
  w.Code_at("in@dcl1", "movwf " + pp1);
  w.Code("movfw " + pp2);
  w.Code("movwf " + pp0);
  w.Code("movfw " + pp2h);
  w.Code("movwf " + pp0h);
  for (int i = 0; i < 2; ++i) {
    w.Code("clrc");
    w.Code("rlf " + pp0 + ",f");
    w.Code("rlf " + pp0h + ",f");
  }
  w.Code("movfw " + pp0);
  w.Code("addwf " + pp2 + ",f");
  w.Code("skpnc");
  w.Code("incf " + pp2h + ",f");
  w.Code("movfw " + pp0h);
  w.Code("addwf " + pp2h + ",f");
  w.Code("clrc");
  w.Code("rlf " + pp2 + ",f");
  w.Code("rlf " + pp2h + ",f");
  w.Code("movfw " + pp1);
  w.Code("addwf " + pp2 + ",f");
  w.Code("skpnc");
  w.Code("incf " + pp2h + ",f");
  Input_next(w);
  w.Code("addlw 198");
  w.Code("skpnc");
  w.Code("goto in@bnf");
  w.Code("addlw 10");
  w.Code("skpnc");
  w.Code("goto in@dcl1");
  Finish_input_block(w, true);
}

void Write_out_sbinb(LibraryWriter& w) { Byte_entries(w, "out@sbin", true); }
void Write_out_sbin(LibraryWriter& w) { Signed_word(w, "out@sbin", "out@bin", &R::need_out_bin); }
void Write_out_binb(LibraryWriter& w) { Byte_entries(w, "out@bin", false); }
void Write_out_shexb(LibraryWriter& w) { Byte_entries(w, "out@shex", true); }
void Write_out_shex(LibraryWriter& w) { Signed_word(w, "out@shex", "out@hex", &R::need_out_hex); }
void Write_out_hexb(LibraryWriter& w) { Byte_entries(w, "out@hex", false); }
void Write_out_sdecb(LibraryWriter& w) { Byte_entries(w, "out@sdec", true); }
void Write_out_sdec(LibraryWriter& w) { Signed_word(w, "out@sdec", "out@dec", &R::need_out_dec); }
void Write_out_decb(LibraryWriter& w) { Byte_entries(w, "out@dec", false); }

// Sixteen binary digits, the top bit first.
void Write_out_bin(LibraryWriter& w) {
  const std::string pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H"), gen4 = w.Reg("GEN4");
  Output_head(w, "out@bin", 16);
  w.Code_at("bin@lp", "movlw 0");
  w.Code("rlf " + pp2 + ",f");
  w.Code("rlf " + pp2h + ",f");
  w.Code("skpnc");
  w.Code("movlw 1");
  w.Code("call send@it");
  Output_timeout_test(w);
  w.Code("movf " + gen4 + ",f");
  w.Code("skpz");
  w.Code("goto bin@lp");
  w.Code("return");
  w.Request(&R::need_send_it);
}

// Four hexadecimal digits, then h@dig: a nibble's digit (10 to 15 become 17 to 22, which
// send@it turns into 'A' to 'F').
void Write_out_hex(LibraryWriter& w) {
  const std::string pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H");
  Output_head(w, "out@hex", 4);
  w.Code("swapf " + pp2h + ",w");
  w.Code("call h@dig");
  Output_timeout_test(w);
  w.Code("movfw " + pp2h);
  w.Code("call h@dig");
  Output_timeout_test(w);
  w.Code("swapf " + pp2 + ",w");
  w.Code("call h@dig");
  Output_timeout_test(w);
  w.Code("movfw " + pp2);
  w.h_dig = true;
  w.Code_at("h@dig", "andlw 15");
  w.Code("addlw 246");
  w.Code("skpnc");
  w.Code("addlw 7");
  w.Code("addlw 10");
  w.Code("goto send@it");
  w.Request(&R::need_send_it);
}

// Five decimal digits by division; d@dig divides PP2:PP2H by PP1H:W, sends the quotient
// and leaves the remainder for the next digit.
void Write_out_dec(LibraryWriter& w) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H");
  const std::string pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H");
  Output_head(w, "out@dec", 5);
  const int divisors[] = {10000, 1000, 100, 10};
  for (int d : divisors) {
    if ((d >> 8) == 0) {
      w.Code("clrf " + pp1h);
    } else {
      w.Code("movlw " + std::to_string(d >> 8));
      w.Code("movwf " + pp1h);
    }
    w.Code("movlw " + std::to_string(d & 255));
    w.Code("call d@dig");
    Output_timeout_test(w);
  }
  w.Code("movfw " + pp2);
  w.Code("goto send@it");
  w.Code_at("d@dig", "movwf " + pp1);
  w.Code("movfw " + pp2);
  w.Code("movwf " + pp0);
  w.Code("movfw " + pp2h);
  w.Code("movwf " + pp0h);
  w.Code("call d@vd");
  w.Code("movfw " + pp0);
  w.Request(&R::need_d_vd);
  w.Request(&R::need_send_it);
}

// send@it: W = a digit 0-15 (hex letters 17-22). Shown when it is among the last GEN4H
// positions (a count) or, without a count, once a nonzero digit came; the last always is.
void Write_send_it(LibraryWriter& w) {
  const std::string pp0 = w.Reg("PP0"), gen4 = w.Reg("GEN4"), gen4h = w.Reg("GEN4H"), bpf = w.Reg("BPF");
  w.Code_at("send@it", "movwf " + pp0);
  w.Code("decfsz " + gen4 + ",f");
  w.Code("goto $ + 2");
  w.Code("bcf " + bpf + ",3");
  w.Code("movf " + gen4h + ",w");
  w.Code("skpnz");
  w.Code("goto snd@dg");
  w.Code("subwf " + gen4 + ",w");
  w.Code("skpnc");
  w.Code("goto snd@no");
  w.Code_at("snd@dg", "movf " + pp0 + ",f");
  w.Code("skpz");
  w.Code("bcf " + bpf + ",3");
  w.Code("btfsc " + bpf + ",3");
  w.Code("goto snd@no");
  w.Code("movlw 48");
  w.Code("addwf " + pp0 + ",w");
  w.Code("goto ch@snd");
  w.Text("snd@no");
  Set_carry_if_timing_out(w);
  w.Code("return");
  w.Request(&R::need_ch_snd);
}

// out@sign: a negative PP2:PP2H is negated after a '-' is sent.
void Write_out_sign(LibraryWriter& w) {
  const std::string pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H");
  w.Code_at("out@sign", "btfss " + pp2h + ",7");
  w.Code("goto $ + 8");
  w.Code("comf " + pp2 + ",f");
  w.Code("comf " + pp2h + ",f");
  w.Code("incf " + pp2 + ",f");
  w.Code("skpnz");
  w.Code("incf " + pp2h + ",f");
  w.Code("movlw 45");
  w.Code("goto ch@snd");
  Set_carry_if_timing_out(w);
  w.Code("return");
  w.Request(&R::need_ch_snd);
}

// rep: W = the character, sent GEN4H times.
void Write_rep(LibraryWriter& w) {
  const std::string gen4 = w.Reg("GEN4"), gen4h = w.Reg("GEN4H");
  w.Code_at("rep", "movwf " + gen4);
  w.Text("rep@lp");
  Set_carry_if_timing_out(w);
  w.Code("movf " + gen4h + ",f");
  w.Code("skpnz");
  w.Code("goto i@nt");
  w.Code("movfw " + gen4);
  w.Code("call ch@snd");
  if (Output_times_out(w)) {
    w.Code("skpc");
    w.Code("goto i@nt");
  }
  w.Code("decf " + gen4h + ",f");
  w.Code("goto rep@lp");
  w.Request(&R::need_i_nt);
  w.Request(&R::need_ch_snd);
}

// 12-bit decimal output through RSOUT (r@dec) and on the LCD (pr@dec). Each digit is
// divided out with d@vd and sent by jumping into rsoutd (printd) with GPR bit 5 set; the
// character routine then goes on at rs@g (pr@g) instead of returning, so the two-level
// call stack suffices. PP4 counts the digit positions; GPR bit 7 suppresses leading
// zeros. The end clears GPR bit 5 before the return.
namespace {

struct DecimalLabels {
  const char* entry;       // r@dec
  const char* all;         // r@decb
  const char* digit[4];    // r@dec0 ... r@dec3
  const char* divide;      // the division step
  const char* out;         // the output step
  const char* next;        // rs@g: the next digit
  const char* table;       // rso@tbl, or null
  const char* end;
  const char* sender;      // rsoutd
};

const DecimalLabels kRsoutDecimal = {"r@dec", "r@decb", {"r@dec0", "r@dec1", "r@dec2", "r@dec3"}, "rd@dv",
                                     "rd@out", "rs@g", "rso@tbl", "r@dend", "rsoutd"};
const DecimalLabels kPrintDecimal = {"pr@dec", "pr@decb", {"pr@d0", "pr@d1", "pr@d2", "pr@d3"}, "pd@dv",
                                     "pd@out", "pr@g", nullptr, "pd@end", "printd"};

void Write_decimal_12(LibraryWriter& w, const DecimalLabels& l) {
  const std::string gpr = w.Reg("GPR"), pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1");
  const std::string pp1h = w.Reg("PP1H"), pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H"), pp4 = w.Reg("PP4");
  const std::string status = w.Reg("STATUS");
  const std::string divide = l.divide;
  w.Code_at(l.entry, "bsf " + gpr + ",7");
  w.Code_at(l.all, "movlw 5");
  w.Code("movwf " + pp4);
  w.Code("movlw 39");
  w.Code("movwf " + pp1h);
  w.Code("movlw 16");
  w.Code("goto " + divide);
  w.Code_at(l.digit[3], "movlw 3");
  w.Code("movwf " + pp1h);
  w.Code("movlw 232");
  w.Code("goto " + divide);
  w.Code_at(l.digit[2], "clrf " + pp1h);
  w.Code("movlw 100");
  w.Code("goto " + divide);
  w.Code_at(l.digit[1], "clrf " + pp1h);
  w.Code("movlw 10");
  w.Code("goto " + divide);
  w.Code_at(l.digit[0], "movfw " + pp2);
  w.Code("movwf " + pp0);
  w.Code(std::string("goto ") + l.out);
  w.Code_at(divide, "movwf " + pp1);
  w.Code("movfw " + pp2);
  w.Code("movwf " + pp0);
  w.Code("movfw " + pp2h);
  w.Code("movwf " + pp0h);
  w.Code("call d@vd");
  w.Code("movf " + pp0 + ",f");
  w.Code("btfss " + status + ",2");
  w.Code("bcf " + gpr + ",7");
  w.Code("btfsc " + gpr + ",7");
  w.Code(std::string("goto ") + l.next);
  w.Code_at(l.out, "movlw 48");
  w.Code("addwf " + pp0 + ",w");
  w.Code("bsf " + gpr + ",5");
  w.Code(std::string("goto ") + l.sender);
  // The 12-bit library lies in the first 256 words, where a write to PCL lands with the
  // page bits cleared.
  w.Code_at(l.next, "decf " + pp4 + ",f");
  w.Code("movfw " + pp4);
  w.Code("clrf " + status);
  w.Code("addwf " + w.Reg("PCL") + ",f");
  const std::string end_jump = std::string("goto ") + l.end;
  if (l.table) {
    w.Code_at(l.table, end_jump);
  } else {
    w.Code(end_jump);
  }
  for (const char* digit : l.digit) w.Code(std::string("goto ") + digit);
  w.Code_at(l.end, "bcf " + gpr + ",5");
  w.Code("goto i@nt");
  w.Request(&R::need_d_vd);
  w.Request(&R::need_i_nt);
}

}  // namespace

void Write_r_dec2b(LibraryWriter& w) {
  w.Code_at("r@dec2b", "clrf " + w.Reg("PP2H"));
  w.Request(&R::need_r_dec);
}

void Write_r_dec(LibraryWriter& w) {
  Write_decimal_12(w, kRsoutDecimal);
  w.Request(&R::need_rsout);
}

void Write_pr_dec2b(LibraryWriter& w) {
  w.Code_at("pr@dec2b", "clrf " + w.Reg("PP2H"));
  w.Request(&R::need_pr_dec);
}

void Write_pr_dec(LibraryWriter& w) {
  Write_decimal_12(w, kPrintDecimal);
  w.Request(&R::need_print);
}
