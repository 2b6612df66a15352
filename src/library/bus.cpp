// The software two-wire bus of 14-bit cores: busout/busout2, busoutb, busin/busin2, businb
// and bus@ack, with the conditions bus@strt and bus@stp and one small subroutine per line
// change (b@dal, b@dah, b@ckh, b@ckl).
//
// The lines are open-drain: a line is driven low by its latch (cleared) with the pin an
// output, and released by making the pin an input, which the bus's pull-up raises. A
// device may hold SCL low to stretch the clock; b@ckh waits (a bounded time) for SCL to
// rise. The line subroutines keep the carry, which carries the acknowledge bit.
//
// The state of a transfer lives in BPF: bit 6 control byte stored in GPR, bit 5 read phase
// started, bit 7 write phase started, bit 4 last byte (stop after it), bit 2 no
// acknowledge step after a received byte.
#include <vector>

#include "library/writer.h"

namespace {

using R = TLibraryRequests;

constexpr int kControlStored = 6, kReadStarted = 5, kWriteStarted = 7, kLastByte = 4, kNoAckStep = 2;

struct BusNames {
  std::string status, bpf, gpr, pp1, pp1h, pp3, pp4;
  std::string sda, scl;   // "PORTA,0": the port register and bit (its TRIS in bank 1)
};

BusNames Names(LibraryWriter& w) {
  const auto& s = w.c.settings;
  return {w.Reg("STATUS"), w.Reg("BPF"), w.Reg("GPR"), w.Reg("PP1"), w.Reg("PP1H"), w.Reg("PP3"), w.Reg("PP4"),
          s.sda_port + "," + std::to_string(s.sda_pin), s.scl_port + "," + std::to_string(s.scl_pin)};
}

std::string Bit(const std::string& reg, int bit) { return reg + "," + std::to_string(bit); }

void Write_line_subroutines(LibraryWriter& w, const BusNames& n) {
  const auto& s = w.c.settings;
  const std::string bank1 = "bsf " + n.status + ",5";
  // SDA low, SDA high.
  w.Code_at("b@dal", "bcf " + n.sda);
  w.Code(bank1);
  w.Code("bcf " + n.sda);
  w.Code("goto b@rst");
  if (s.internal_bus) {
    w.Code_at("b@dah", "bsf " + n.sda);
    w.Code("return");
  } else {
    w.Code_at("b@dah", bank1);
    w.Code("bsf " + n.sda);
    w.Code("goto b@rst");
  }
  // SCL high: released, then waited for while a device stretches the clock.
  if (s.bus_scl) {
    w.Code_at("b@ckh", "bsf " + n.scl);
    w.Code(bank1);
    w.Code("bcf " + n.scl);
    w.Code("goto b@rst");
  } else if (s.internal_bus) {
    w.Code_at("b@ckh", "bsf " + n.scl);
    w.Code("return");
  } else {
    w.Code_at("b@ckh", bank1);
    w.Code("bsf " + n.scl);
    w.Code("bcf " + n.status + ",5");
    w.Code("clrf " + n.pp4);
    w.Code_at("b@ckw", "btfsc " + n.scl);
    w.Code("goto b@rst");
    w.Code("incfsz " + n.pp4 + ",f");
    w.Code("goto b@ckw");
    w.Code("goto b@rst");
  }
  // The start condition falls into SCL low.
  w.Code_at("bus@strt", "call b@dah");
  w.Code("call b@ckh");
  w.Code("call b@dal");
  if (s.internal_bus) {
    w.Code_at("b@ckl", "goto $ + 1");
    w.Code("nop");
    w.Code("bcf " + n.scl);
    w.Code("return");
  } else {
    w.Code_at("b@ckl", "bcf " + n.scl);
    w.Code(bank1);
    w.Code("bcf " + n.scl);
    w.Code("goto b@rst");
  }
  w.Code_at("b@rst", "bcf " + n.status + ",5");
  if (s.slow_bus) {
    if (w.c.xtal_mhz > 12) w.Code("goto $ + 1");
    if (w.c.xtal_mhz > 16) w.Code("goto $ + 1");
    w.Code("goto i@nt");
  } else {
    w.Code("return");
  }
}

// W sent as a byte; the acknowledge bit comes back in the carry (set: not acknowledged).
void Write_byte_routines(LibraryWriter& w, const BusNames& n) {
  w.Code_at("b@wrtc", "movwf " + n.pp1);
  w.Code("movlw 8");
  w.Code("movwf " + n.pp1h);
  w.Code_at("b@wlp", "rlf " + n.pp1 + ",f");
  w.Code("call b@dah");
  w.Code("btfss " + n.status + ",0");
  w.Code("call b@dal");
  w.Code("call b@ckh");
  w.Code("call b@ckl");
  w.Code("decfsz " + n.pp1h + ",f");
  w.Code("goto b@wlp");
  w.Code("call b@dah");
  // One bit read: SCL high, SDA sampled into the carry, SCL low.
  w.Code_at("b@gb", "call b@ckh");
  w.Code("goto $ + 1");
  w.Code("clrwdt");
  w.Code("bcf " + n.status + ",0");
  w.Code("btfsc " + n.sda);
  w.Code("bsf " + n.status + ",0");
  w.Code("call b@ckl");
  if (w.c.settings.internal_bus) w.Code("call b@dah");
  w.Code("return");
  // A start, then the control byte (with the read bit in the read phase).
  w.Code_at("i2c@start", "call bus@strt");
  w.Code("movfw " + n.gpr);
  w.Code("btfsc " + Bit(n.bpf, kReadStarted));
  w.Code("iorlw 1");
  w.Code("goto b@wrtc");
}

}  // namespace

// The start-up code makes a pin digital: its analog select bit cleared, the converter's
// port A/E pins made digital, the comparators off when they own the pin.
void Make_pin_digital(LibraryWriter& w, const std::string& port, int pin) {
  const std::string status = w.Reg("STATUS");
  auto bits = [](const std::string& op, std::initializer_list<int> list) {
    std::vector<std::string> ops;
    for (int b : list) ops.push_back(op + "#" + std::to_string(b));
    return ops;
  };
  // Each op is "bsf#n" / "bcf#n": written as "bsf reg,n".
  auto emit = [&](const std::string& reg, const std::vector<std::string>& ops) {
    const std::int32_t address = w.Address_of(reg);
    if (address < 0) return;
    std::vector<std::string> written;
    for (const auto& op : ops) {
      const auto hash = op.find('#');
      written.push_back(op.substr(0, hash) + " " + std::to_string(address & 127) + "," + op.substr(hash + 1));
    }
    const std::int32_t bank = (address >> 7) & 3;
    std::vector<std::string> lines;
    if (bank & 1) lines.push_back("bsf " + status + ",5");
    if (bank & 2) lines.push_back("bsf " + status + ",6");
    lines.insert(lines.end(), written.begin(), written.end());
    if (bank & 1) lines.push_back("bcf " + status + ",5");
    if (bank & 2) lines.push_back("bcf " + status + ",6");
    // The same setup for the second pin is not written again.
    std::string key;
    for (const auto& l : lines) key += l + "\n";
    if (w.startup_keys.insert(key).second) {
      for (const auto& l : lines) w.startup_code.push_back(l);
    }
  };
  const bool port_a = port == "PORTA" || port == "GPIO";
  if (w.Known("ANSEL")) {
    int ansel_bit = -1, anselh_bit = -1;
    if (w.Known("ANSELH")) {
      if (port == "PORTA") ansel_bit = pin <= 2 ? pin : pin == 4 ? 3 : -1;
      if (port == "PORTC") {
        if (pin <= 3) ansel_bit = pin + 4;
        if (pin >= 6) anselh_bit = pin - 6;
      }
      if (port == "PORTB" && (pin == 4 || pin == 5)) anselh_bit = pin - 2;
    } else if (!w.Known("ADCON1")) {
      if (port_a) ansel_bit = pin <= 2 ? pin : pin == 4 ? 3 : -1;
    } else {
      if (port == "PORTA" && pin <= 4) ansel_bit = pin;
      if (port == "PORTB" && pin >= 6) ansel_bit = pin - 1;
    }
    if (ansel_bit >= 0) emit("ANSEL", bits("bcf", {ansel_bit}));
    if (anselh_bit >= 0) emit("ANSELH", bits("bcf", {anselh_bit}));
  } else if (w.Known("ADCON1") && (port == "PORTA" || port == "PORTE")) {
    std::vector<std::string> ops = bits("bsf", {0, 1, 2});
    ops.push_back("bcf#3");
    emit("ADCON1", ops);
  }
  if (w.Known("CMCON") && port_a && pin <= 3) emit("CMCON", bits("bsf", {0, 1, 2}));
}

void Write_busout(LibraryWriter& w) {
  const auto& s = w.c.settings;
  const BusNames n = Names(w);
  w.Text("SDA_PORT = " + s.sda_port);
  w.Text("SDA_PIN = " + std::to_string(s.sda_pin));
  w.Text("SCL_PORT = " + s.scl_port);
  w.Text("SCL_PIN = " + std::to_string(s.scl_pin));
  w.Code_at("busout2", "bsf " + Bit(n.bpf, kLastByte));
  w.Code("goto $ + 2");
  w.Code_at("busout", "bcf " + Bit(n.bpf, kLastByte));
  // The first call of a transfer keeps the control byte.
  w.Code("btfsc " + Bit(n.bpf, kControlStored));
  w.Code("goto b@o1");
  w.Code("andlw 254");
  w.Code("movwf " + n.gpr);
  w.Code("bsf " + Bit(n.bpf, kControlStored));
  w.Code("bcf " + n.status + ",0");
  w.Code("goto i2c@fin");
  // The first byte after it opens the write phase: start and control byte go first.
  w.Code_at("b@o1", "btfsc " + Bit(n.bpf, kWriteStarted));
  w.Code("goto b@o2");
  w.Code("movwf " + n.pp3);
  w.Code("bsf " + Bit(n.bpf, kWriteStarted));
  w.Code("call i2c@start");
  w.Code("btfsc " + n.status + ",0");
  w.Code("goto bus@stp");
  w.Code("movfw " + n.pp3);
  w.Code_at("b@o2", "call b@wrtc");
  w.Code("btfsc " + n.status + ",0");
  w.Code("goto bus@stp");
  w.Code("btfss " + Bit(n.bpf, kLastByte));
  w.Code("goto i2c@fin");
  // The stop: SDA rises while SCL is high; the transfer's state is cleared.
  w.Code_at("bus@stp", "call b@dal");
  w.Code("call b@ckh");
  w.Code("bcf " + Bit(n.bpf, kControlStored));
  w.Code("bcf " + Bit(n.bpf, kWriteStarted));
  w.Code("bcf " + Bit(n.bpf, kReadStarted));
  w.Code("bcf " + Bit(n.bpf, kNoAckStep));
  w.Code("call b@dah");
  w.Code_at("i2c@fin", "bsf " + n.pp4 + ",0");
  w.Code("btfss " + n.status + ",0");
  w.Code("bcf " + n.pp4 + ",0");
  w.Code("goto i@nt");
  Write_byte_routines(w, n);
  Write_line_subroutines(w, n);
  Make_pin_digital(w, s.sda_port, s.sda_pin);
  Make_pin_digital(w, s.scl_port, s.scl_pin);
  w.bpf_clear_needed = true;
  w.Request(&R::need_i_nt);
}

void Write_busoutb(LibraryWriter& w) {
  const std::string bpf = w.Reg("BPF");
  w.Code_at("busoutb", "bsf " + Bit(bpf, kControlStored));
  w.Code("bsf " + Bit(bpf, kReadStarted));
  w.Code("bsf " + Bit(bpf, kWriteStarted));
  w.Code("goto busout");
  w.Request(&R::need_busout);
}

void Write_busin(LibraryWriter& w) {
  const BusNames n = Names(w);
  w.Code_at("busin2", "bsf " + Bit(n.bpf, kLastByte));
  w.Code("btfss " + Bit(n.bpf, kLastByte));
  w.Code_at("busin", "bcf " + Bit(n.bpf, kLastByte));
  // The first byte of the read phase: a (repeated) start and the control byte with the
  // read bit.
  w.Code("btfsc " + Bit(n.bpf, kReadStarted));
  w.Code("goto b@i1");
  w.Code("bsf " + Bit(n.bpf, kReadStarted));
  w.Code("call i2c@start");
  w.Code("btfsc " + n.status + ",0");
  w.Code("goto bus@stp");
  w.Code_at("b@i1", "bcf " + Bit(n.bpf, kNoAckStep));
  w.Code_at("bus@ina", "movlw 8");
  w.Code("movwf " + n.pp1h);
  w.Code_at("b@ilp", "call b@gb");
  w.Code("rlf " + n.pp1 + ",f");
  w.Code("decfsz " + n.pp1h + ",f");
  w.Code("goto b@ilp");
  w.Code("btfsc " + Bit(n.bpf, kNoAckStep));
  w.Code("goto b@iend");
  // The last byte is not acknowledged (SDA stays high), the others are.
  w.Code("btfsc " + Bit(n.bpf, kLastByte));
  w.Code("goto b@iclk");
  w.Code_at("bus@ack", "call b@dal");
  w.Code_at("b@iclk", "call b@ckh");
  w.Code("call b@ckl");
  w.Code("btfsc " + Bit(n.bpf, kLastByte));
  w.Code("call bus@stp");
  w.Code_at("b@iend", "call b@dah");
  w.Code("bcf " + n.status + ",0");
  w.Code("movfw " + n.pp1);
  w.Code("goto i2c@fin");
  w.bpf_clear_needed = true;
  w.Request(&R::need_i_nt);
  w.Request(&R::need_busout);
}

void Write_businb(LibraryWriter& w) {
  const std::string bpf = w.Reg("BPF");
  w.Code_at("businb", "bcf " + Bit(bpf, kLastByte));
  w.Code("bsf " + Bit(bpf, kReadStarted));
  w.Code("bsf " + Bit(bpf, kControlStored));
  w.Code("bsf " + Bit(bpf, kWriteStarted));
  w.Code("bsf " + Bit(bpf, kNoAckStep));
  w.Code("goto bus@ina");
  w.Request(&R::need_busin);
}
