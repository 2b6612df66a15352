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

// The BPF bits of a transfer's state: on 14-bit cores as above, on 12-bit cores as below.
struct TransferBits {
  int control_stored, read_started, write_started, last_byte, no_ack_step;
};
constexpr TransferBits kBits14{6, 5, 7, 4, 2}, kBits12{2, 3, 4, 5, 6};

TransferBits Transfer_bits(const LibraryWriter& w) { return w.core12 ? kBits12 : kBits14; }

struct BusNames {
  std::string status, bpf, gpr, pp1, pp1h, pp3, pp4;
  std::string sda, scl;   // "PORTA,0": the port register and bit (its TRIS in bank 1)
};

BusNames Names(LibraryWriter& w) {
  const auto& s = w.c.settings;
  // The 14-bit default, PORTA, is no port of a device with GPIO alone.
  for (const std::string& port : {s.sda_port, s.scl_port}) {
    if (w.dry || w.Known(port)) continue;
    w.Fault("The bus pins SDA_PIN " + s.sda_port + "." + std::to_string(s.sda_pin) + " and SCL_PIN " + s.scl_port +
            "." + std::to_string(s.scl_pin) + " name a port that " + w.c.device.device_name +
            " does not have: declare them with DECLARE SDA_PIN and SCL_PIN.");
  }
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
  w.Code("btfsc " + Bit(n.bpf, kBits14.read_started));
  w.Code("iorlw 1");
  w.Code("goto b@wrtc");
}

// The analog select bit of a port pin, as the device's ANSEL (and ANSELH) number them: the
// ANSELH devices (16F690 family), those without ADCON1 (12F675 family), and the others with
// ANSEL (16F88 family). -1: the pin has none.
struct AnalogSelect {
  const char* reg;
  int bit;
};

AnalogSelect Analog_select_of(LibraryWriter& w, const std::string& port, int pin) {
  const bool port_a = port == "PORTA" || port == "GPIO";
  const int a_pin = pin <= 2 ? pin : pin == 4 ? 3 : -1;   // AN0-AN3 on A0, A1, A2, A4
  if (w.Known("ANSELH")) {
    if (port == "PORTA") return {"ANSEL", a_pin};
    if (port == "PORTC" && pin <= 3) return {"ANSEL", pin + 4};
    if (port == "PORTC" && pin >= 6) return {"ANSELH", pin - 6};
    if (port == "PORTB" && (pin == 4 || pin == 5)) return {"ANSELH", pin - 2};
    return {"ANSEL", -1};
  }
  if (!w.Known("ADCON1")) return {"ANSEL", port_a ? a_pin : -1};
  if (port == "PORTA" && pin <= 4) return {"ANSEL", pin};
  if (port == "PORTB" && pin >= 6) return {"ANSEL", pin - 1};
  return {"ANSEL", -1};
}

// The start-up code sets and clears bits of a register in its bank; the same lines are
// written once however many pins ask for them.
void Startup_bits(LibraryWriter& w, const std::string& reg, const std::vector<std::pair<const char*, int>>& ops) {
  const std::int32_t address = w.Address_of(reg);
  if (address < 0) return;
  const std::string status = w.Reg("STATUS");
  const std::int32_t bank = (address >> 7) & 3;
  std::vector<std::string> lines;
  if (bank & 1) lines.push_back("bsf " + status + ",5");
  if (bank & 2) lines.push_back("bsf " + status + ",6");
  for (const auto& [op, bit] : ops) {
    lines.push_back(std::string(op) + " " + std::to_string(address & 127) + "," + std::to_string(bit));
  }
  if (bank & 1) lines.push_back("bcf " + status + ",5");
  if (bank & 2) lines.push_back("bcf " + status + ",6");
  std::string key;
  for (const auto& line : lines) key += line + "\n";
  if (!w.startup_keys.insert(key).second) return;
  for (const auto& line : lines) w.startup_code.push_back(line);
}

// busout up to its stop, on both cores. The first call of a transfer keeps the control
// byte; the first byte after it opens the write phase, `start` sending the start and the
// control byte first; `send` sends a byte. A byte that is not the last leaves through `done`.
void Write_busout_entry(LibraryWriter& w, const BusNames& n, const TransferBits& b, const std::string& done,
                        const std::string& start, const std::string& send) {
  const auto& s = w.c.settings;
  w.Text("SDA_PORT = " + s.sda_port);
  w.Text("SDA_PIN = " + std::to_string(s.sda_pin));
  w.Text("SCL_PORT = " + s.scl_port);
  w.Text("SCL_PIN = " + std::to_string(s.scl_pin));
  w.Code_at("busout2", "bsf " + Bit(n.bpf, b.last_byte));
  w.Code("goto $ + 2");
  w.Code_at("busout", "bcf " + Bit(n.bpf, b.last_byte));
  // The first call of a transfer keeps the control byte.
  w.Code("btfsc " + Bit(n.bpf, b.control_stored));
  w.Code("goto b@o1");
  w.Code("andlw 254");
  w.Code("movwf " + n.gpr);
  w.Code("bsf " + Bit(n.bpf, b.control_stored));
  w.Code("bcf " + n.status + ",0");
  w.Code("goto " + done);
  // The first byte after it opens the write phase: start and control byte go first.
  w.Code_at("b@o1", "btfsc " + Bit(n.bpf, b.write_started));
  w.Code("goto b@o2");
  w.Code("movwf " + n.pp3);
  w.Code("bsf " + Bit(n.bpf, b.write_started));
  w.Code("call " + start);
  w.Code("btfsc " + n.status + ",0");
  w.Code("goto bus@stp");
  w.Code("movfw " + n.pp3);
  w.Code_at("b@o2", "call " + send);
  w.Code("btfsc " + n.status + ",0");
  w.Code("goto bus@stp");
  w.Code("btfss " + Bit(n.bpf, b.last_byte));
  w.Code("goto " + done);
}

// The middle of the stop: the transfer's state cleared.
void Clear_transfer(LibraryWriter& w, const BusNames& n, const TransferBits& b) {
  w.Code("bcf " + Bit(n.bpf, b.control_stored));
  w.Code("bcf " + Bit(n.bpf, b.write_started));
  w.Code("bcf " + Bit(n.bpf, b.read_started));
  w.Code("bcf " + Bit(n.bpf, b.no_ack_step));
}

// i2c@fin: the carry (set: not acknowledged) into PP4 bit 0, then out through i@nt.
void Write_bus_fin(LibraryWriter& w, const BusNames& n) {
  w.Code_at("i2c@fin", "bsf " + n.pp4 + ",0");
  w.Code("btfss " + n.status + ",0");
  w.Code("bcf " + n.pp4 + ",0");
  w.Code("goto i@nt");
}

// busin after its entry, on both cores. The first byte of the read phase: a (repeated)
// start and the control byte with the read bit, by `start`; then eight bits into PP1. A
// transfer without the acknowledge step goes on at `no_ack`, its last byte at `last`.
void Write_busin_receive(LibraryWriter& w, const BusNames& n, const TransferBits& b, const std::string& start,
                         const std::string& no_ack, const std::string& last) {
  w.Code("btfsc " + Bit(n.bpf, b.read_started));
  w.Code("goto b@i1");
  w.Code("bsf " + Bit(n.bpf, b.read_started));
  w.Code("call " + start);
  w.Code("btfsc " + n.status + ",0");
  w.Code("goto bus@stp");
  w.Code_at("b@i1", "bcf " + Bit(n.bpf, b.no_ack_step));
  w.Code_at("bus@ina", "movlw 8");
  w.Code("movwf " + n.pp1h);
  w.Code_at("b@ilp", "call b@gb");
  w.Code("rlf " + n.pp1 + ",f");
  w.Code("decfsz " + n.pp1h + ",f");
  w.Code("goto b@ilp");
  w.Code("btfsc " + Bit(n.bpf, b.no_ack_step));
  w.Code("goto " + no_ack);
  w.Code("btfsc " + Bit(n.bpf, b.last_byte));
  w.Code("goto " + last);
}

}  // namespace

// The start-up code makes a pin digital: its analog select bit cleared, or on converters
// without ANSEL all of port A/E digital (PCFG 0111), and the comparators off when they own
// the pin.
void Make_pin_digital(LibraryWriter& w, const std::string& port, int pin) {
  const bool port_a = port == "PORTA" || port == "GPIO";
  if (w.Known("ANSEL")) {
    const AnalogSelect a = Analog_select_of(w, port, pin);
    if (a.bit >= 0) Startup_bits(w, a.reg, {{"bcf", a.bit}});
  } else if (w.Known("ADCON1") && (port == "PORTA" || port == "PORTE")) {
    Startup_bits(w, "ADCON1", {{"bsf", 0}, {"bsf", 1}, {"bsf", 2}, {"bcf", 3}});
  }
  if (w.Known("CMCON") && port_a && pin <= 3) Startup_bits(w, "CMCON", {{"bsf", 0}, {"bsf", 1}, {"bsf", 2}});
}

namespace {
void Write_busout_12(LibraryWriter& w);
void Write_busin_12(LibraryWriter& w);
}  // namespace

void Write_busout(LibraryWriter& w) {
  if (w.core12) {
    Write_busout_12(w);
    return;
  }
  const auto& s = w.c.settings;
  const BusNames n = Names(w);
  Write_busout_entry(w, n, kBits14, "i2c@fin", "i2c@start", "b@wrtc");
  // The stop: SDA rises while SCL is high; the transfer's state is cleared.
  w.Code_at("bus@stp", "call b@dal");
  w.Code("call b@ckh");
  Clear_transfer(w, n, kBits14);
  w.Code("call b@dah");
  Write_bus_fin(w, n);
  Write_byte_routines(w, n);
  Write_line_subroutines(w, n);
  Make_pin_digital(w, s.sda_port, s.sda_pin);
  Make_pin_digital(w, s.scl_port, s.scl_pin);
  w.bpf_clear_needed = true;
  w.Request(&R::need_i_nt);
}

void Write_busoutb(LibraryWriter& w) {
  const std::string bpf = w.Reg("BPF");
  const TransferBits b = Transfer_bits(w);
  w.Code_at("busoutb", "bsf " + Bit(bpf, b.control_stored));
  w.Code("bsf " + Bit(bpf, b.read_started));
  w.Code("bsf " + Bit(bpf, b.write_started));
  w.Code("goto busout");
  w.Request(&R::need_busout);
}

void Write_busin(LibraryWriter& w) {
  if (w.core12) {
    Write_busin_12(w);
    return;
  }
  const BusNames n = Names(w);
  w.Code_at("busin2", "bsf " + Bit(n.bpf, kBits14.last_byte));
  w.Code("btfss " + Bit(n.bpf, kBits14.last_byte));
  w.Code_at("busin", "bcf " + Bit(n.bpf, kBits14.last_byte));
  Write_busin_receive(w, n, kBits14, "i2c@start", "b@iend", "b@iclk");
  // The last byte is not acknowledged (SDA stays high), the others are.
  w.Code_at("bus@ack", "call b@dal");
  w.Code_at("b@iclk", "call b@ckh");
  w.Code("call b@ckl");
  w.Code("btfsc " + Bit(n.bpf, kBits14.last_byte));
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
  const TransferBits b = Transfer_bits(w);
  w.Code_at("businb", "bcf " + Bit(bpf, b.last_byte));
  w.Code("bsf " + Bit(bpf, b.read_started));
  w.Code("bsf " + Bit(bpf, b.control_stored));
  w.Code("bsf " + Bit(bpf, b.write_started));
  w.Code("bsf " + Bit(bpf, b.no_ack_step));
  w.Code("goto bus@ina");
  w.Request(&R::need_busin);
}

// ---- 12-bit core --------------------------------------------------------------------------
// Two return addresses only: every line change is written inline (a pin's direction through
// the tris_num_bit macro), and no bus routine calls deeper than one level below its entry.
// The state bits in BPF: 2 control byte stored, 3 read phase, 4 write phase, 5 last byte,
// 6 no acknowledge step. A received byte is left in PP1.
namespace {

struct Bus12 {
  LibraryWriter& w;
  BusNames n;
  std::string sda_port, scl_port, sda_pin, scl_pin, pp0;
  std::string pad;

  explicit Bus12(LibraryWriter& writer) : w(writer), n(Names(writer)) {
    const auto& s = w.c.settings;
    sda_port = s.sda_port;
    scl_port = s.scl_port;
    sda_pin = std::to_string(s.sda_pin);
    scl_pin = std::to_string(s.scl_pin);
    pp0 = w.Reg("PP0");
    pad = w.c.directives.watchdog_enabled ? "clrwdt" : "nop";
  }

  void Direction(const std::string& value, const std::string& port, const std::string& pin) {
    w.Code_words("\ttris_num_bit " + value + "," + port + "," + pin, 3);
  }
  void Sda_low() {
    w.Code("bcf " + n.sda);
    if (!w.c.settings.internal_bus) Direction("0", sda_port, sda_pin);
  }
  void Sda_high() {
    if (w.c.settings.internal_bus) {
      w.Code("bsf " + n.sda);
    } else {
      Direction("1", sda_port, sda_pin);
    }
  }
  // SCL released, then waited for (a bounded time) while a device holds it low.
  void Scl_high() {
    const auto& s = w.c.settings;
    if (s.bus_scl) {
      w.Code("bsf " + n.scl);
      Direction("0", scl_port, scl_pin);
    } else if (s.internal_bus) {
      w.Code("bsf " + n.scl);
    } else {
      Direction("1", scl_port, scl_pin);
      w.Code("clrf " + pp0);
      w.Code("btfsc " + n.scl);
      w.Code("goto $ + 3");
      w.Code("decfsz " + pp0 + ",f");
      w.Code("goto $ - 3");
    }
  }
  void Scl_low() {
    if (w.c.settings.internal_bus) {
      w.Code("goto $ + 1");
      w.Code(pad);
      w.Code("bcf " + n.scl);
    } else {
      w.Code("bcf " + n.scl);
      Direction("0", scl_port, scl_pin);
    }
  }
  void Start() {
    Sda_high();
    Scl_high();
    Sda_low();
    w.Code(pad);
    Scl_low();
  }
  // The next instruction is skipped when the carry is set.
  void Skip_if_carry_set() { w.Code("btfss " + n.status + ",0"); }
};

void Write_busout_12(LibraryWriter& w) {
  Bus12 b(w);
  const BusNames& n = b.n;
  const auto& s = w.c.settings;
  Write_busout_entry(w, n, kBits12, "i@nt", "b@strt", "b@cw");
  w.Text("bus@stp");
  b.Sda_low();
  b.Scl_high();
  Clear_transfer(w, n, kBits12);
  b.Sda_high();
  Write_bus_fin(w, n);
  // A start and the control byte; it runs on into the byte sender.
  w.Text("b@strt");
  b.Start();
  w.Code("movfw " + n.gpr);
  w.Code("btfsc " + Bit(n.bpf, kBits12.read_started));
  w.Code("iorlw 1");
  // W sent as a byte; the acknowledge bit in the carry.
  w.Code_at("b@cw", "movwf " + n.pp1);
  w.Code("movlw 8");
  w.Code("movwf " + n.pp1h);
  w.Code_at("b@cwl", "rlf " + n.pp1 + ",f");
  b.Sda_high();
  b.Skip_if_carry_set();
  w.Code("goto i2@cwl");
  w.Code("goto b@c1");
  w.Text("i2@cwl");
  b.Sda_low();
  w.Text("b@c1");
  b.Scl_high();
  w.Code(b.pad);
  b.Scl_low();
  w.Code("decfsz " + n.pp1h + ",f");
  w.Code("goto b@cwl");
  b.Sda_high();
  // One bit read into the carry.
  w.Text("b@gb");
  b.Scl_high();
  w.Code("goto $ + 1");
  w.Code("bcf " + n.status + ",0");
  w.Code("btfsc " + n.sda);
  w.Code("bsf " + n.status + ",0");
  b.Scl_low();
  if (s.internal_bus) w.Code("bsf " + n.sda);
  w.Code("retlw 0");
  w.bpf_clear_needed = true;
  w.Request(&R::need_i_nt);
}

void Write_busin_12(LibraryWriter& w) {
  Bus12 b(w);
  const BusNames& n = b.n;
  w.Code_at("busin2", "bsf " + Bit(n.bpf, kBits12.last_byte));
  w.Code("goto $ + 2");
  w.Code_at("busin \t", "bcf " + Bit(n.bpf, kBits12.last_byte));
  Write_busin_receive(w, n, kBits12, "b@strt", "bus@ska", "b@il");
  w.Text("bus@ack");
  b.Sda_low();
  w.Text("b@il");
  b.Scl_high();
  w.Code(b.pad);
  b.Scl_low();
  w.Code("btfsc " + Bit(n.bpf, kBits12.last_byte));
  w.Code("call bus@stp");
  w.Text("bus@ska");
  b.Sda_high();
  w.Code("bcf " + n.status + ",0");
  w.Code("goto i2c@fin");
  w.bpf_clear_needed = true;
  w.Request(&R::need_i_nt);
  w.Request(&R::need_busout);
}

}  // namespace

void Write_bus_strt(LibraryWriter& w) {
  if (!w.core12) return;   // the 14-bit busout block holds bus@strt
  Bus12 b(w);
  w.Text("bus@strt");
  b.Start();
  w.Code("retlw\t0");
}
