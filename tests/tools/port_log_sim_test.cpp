// The shared port-log helper: a frame bit-banged with HIGH/LOW and DELAYUS decodes to the
// byte it spells, logged reads are found, and a stimulus built from serial edges drives an
// input pin.
#include <gtest/gtest.h>

#include "commands/program_sim.h"
#include "support/port_log.h"

namespace {

// 'A' = 0x41, LSB first, at 1000 cycles a bit (4 MHz, 1000 baud): each bit is a pin write
// followed by a delay that makes the write-to-write distance exactly 1000 cycles.
std::string Frame_program() {
  std::string s = "DEVICE 16F877A\nXTAL = 4\nHIGH PORTB.0\nDELAYUS 2000\n";
  const int byte = 0x41;
  std::vector<int> bits = {0};
  for (int b = 0; b < 8; ++b) bits.push_back((byte >> b) & 1);
  bits.push_back(1);
  for (int bit : bits) s += std::string(bit ? "HIGH" : "LOW") + " PORTB.0\nDELAYUS 996\n";
  s += "DONE:\nGOTO DONE\n";
  return s;
}

TEST(PortLog, DecodesABitBangedFrame) {
  SimProgram p = Build_program("p16f877a", Frame_program());
  ASSERT_TRUE(p.ok);
  SimRequest r;
  r.processor = p.processor;
  r.hex_path = p.assembled.hex_path;
  r.stop_address = p.Address("DONE");
  r.max_cycles = 100000;
  std::vector<PortWrite> writes;
  SimResult s = Simulate_logged(r, {"portb", "trisb"}, writes);
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_FALSE(writes.empty());
  const auto levels = Pin_levels(writes, "portb", "trisb", 0);
  const SerialFrames frames = Decode_serial(levels, 1000, false);
  EXPECT_EQ(frames.error, "");
  EXPECT_EQ(Bytes_text(frames.bytes), "A");
  EXPECT_LT(frames.worst_bit_error, 0.01);
  // Pulse widths of the low runs: start bit (1 bit, since bit 0 of 'A' is 1) ...
  const auto lows = Pulse_widths(levels, 0);
  ASSERT_FALSE(lows.empty());
  EXPECT_NEAR(lows.front(), 1000, 10);
}

// Reads logged with "log r": a 14-bit model writes only the instruction's line, a 12-bit
// one adds "Read:" lines; a write to the register, another register's access and W are no
// reads of it.
TEST(PortLog, ParsesLoggedReads) {
  const std::string log =
      "0x0000000000000B97 p16f628a 0x0005 0x1886 btfsc\tportb,1\n"
      "0x0000000000000BA0 p16f628a 0x0007 0x0086 movwf\tportb\n"
      "  Wrote: 0x0001 to portb(0x0006) was 0x0000\n"
      "0x0000000000000C56 p16f628a 0x0010 0x1886 btfsc\tportb,1\n"
      "0x0000000000000F9E p16f628a 0x0039 0x00A4 movwf\tREG024\n"
      "  Read: 0x004B from W\n"
      "  Wrote: 0x004B to REG024(0x0024) was 0x0000\n"
      "0x0000000000000012 p12f509 0x0002 0x0626 btfsc\tgpio,1\n"
      "  Read: 0x0000 from gpio(0x0006)\n"
      "  Read: 0x0000 from gpio(0x0006)\n"
      "0x0000000000000016 p12f509 0x0003 0x0206 movf\tGPIO,w\n"
      "  Read: 0x0002 from gpio(0x0006)\n"
      "  Wrote: 0x0002 to W was 0x0000\n";
  // Through INDF, a read and a read-modify-write of the port.
  const std::string indirect =
      "0x0000000000000022 p16f877a 0x000A 0x0800 movf\tindf,w\n"
      "  Read: 0x0000 from indf(0x0000)\n"
      "  Wrote: 0x0000 to W was 0x0000\n"
      "  Wrote: 0x001C to status(0x0003) was 0x001C\n"
      "0x0000000000000030 p16f877a 0x0025 0x0480 iorwf\tindf,f\n"
      "  Read: 0x00FF from indf(0x0000)\n"
      "  Wrote: 0x00FF to portb(0x0006) was 0x00FF\n";
  const auto reads = Parse_port_reads(log + indirect, {"portb", "gpio"});
  ASSERT_EQ(reads.size(), 5u);
  const long cycles[] = {0xB97, 0xC56, 0x12, 0x16, 0x22};
  const long addresses[] = {5, 0x10, 2, 3, 0xA};
  const char* regs[] = {"portb", "portb", "gpio", "gpio", "indf"};
  for (std::size_t i = 0; i < reads.size(); ++i) {
    EXPECT_EQ(reads[i].cycle, cycles[i]) << i;
    EXPECT_EQ(reads[i].address, addresses[i]) << i;
    EXPECT_EQ(reads[i].reg, regs[i]) << i;
  }
  EXPECT_TRUE(Parse_port_reads(log, {"trisb"}).empty());
}

TEST(PortLog, SerialEdgesRoundTripAndDriveAPin) {
  // Pure round trip, true and inverted.
  for (bool inverted : {false, true}) {
    auto edges = Serial_edges({0x00, 0xFF, 0x55, 'Z'}, 104.0, inverted, 500, 37);
    edges.insert(edges.begin(), Edge{0, inverted ? 0 : 1});
    const SerialFrames frames = Decode_serial(edges, 104.0, inverted);
    EXPECT_EQ(frames.error, "");
    EXPECT_EQ(frames.bytes, (std::vector<int>{0x00, 0xFF, 0x55, 'Z'}));
  }
  // Other frame sizes: 9 and 5 data bits.
  for (int bits : {9, 5}) {
    const int mask = (1 << bits) - 1;
    const std::vector<int> values = {0x1FF & mask, 0x100 & mask, 0x0A5 & mask};
    auto edges = Serial_edges(values, 104.0, false, 500, 0, bits);
    edges.insert(edges.begin(), Edge{0, 1});
    const SerialFrames frames = Decode_serial(edges, 104.0, false, bits);
    EXPECT_EQ(frames.error, "") << bits;
    EXPECT_EQ(frames.bytes, values) << bits;
    EXPECT_EQ(Decode_serial(edges, 104.0, false, 8).error.empty(), false) << "framing " << bits;
  }
  // A stimulus drives PORTB.0; the program samples it twice.
  SimProgram p = Build_program("p16f877a",
                               "DEVICE 16F877A\nXTAL = 4\nDIM A AS BYTE\nDIM B AS BYTE\nINPUT PORTB.0\n"
                               "DELAYUS 200\nA = PORTB\nDELAYUS 200\nB = PORTB\nDONE:\nGOTO DONE\n");
  ASSERT_TRUE(p.ok);
  SimRequest r;
  r.processor = p.processor;
  r.hex_path = p.assembled.hex_path;
  r.stop_address = p.Address("DONE");
  r.max_cycles = 5000;
  r.commands = Pin_stimulus("st1", "portb0", {{100, 1}, {300, 0}}, 0);
  r.ram = {static_cast<int>(p.assembled.Symbol("_A")), static_cast<int>(p.assembled.Symbol("_B"))};
  SimResult s = Simulate(r);
  ASSERT_TRUE(s.ok) << s.error << s.output;
  EXPECT_EQ(s.ram[0] & 1, 1);
  EXPECT_EQ(s.ram[1] & 1, 0);
}

}  // namespace
