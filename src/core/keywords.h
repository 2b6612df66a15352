// The keyword table: every word the dialect treats specially, with its token and class.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/compiler.h"

using TToken = std::int32_t;
using TTokenClass = std::int32_t;

constexpr TToken tkNone = -1;
constexpr TTokenClass tcNone = -1;
constexpr TTokenClass tcStatement = 0;
constexpr TTokenClass tcFunction = 1;
constexpr TTokenClass tcReserved = 3;
constexpr TTokenClass tcAsmWord = 6;

// Token numbers. The numbers 207-222, 233, 237-239 and 242-252 are unused. Four numbers
// stand for two keywords of different classes (85, 86, 226, 227); they have one name per
// class, and a caller that must tell them apart reads c.scan.token_class as well.
// tkHighBankBound (185) covers BANK3_START .. BANK15_END; tkAsmDirective (223) covers the
// assembler directives from RES to UDATA.

// Statement, declaration, setting and type words.
constexpr TToken tkAsm = 1, tkEndasm = 2, tkBranch = 3, tkBranchl = 4, tkBusout = 6, tkCall = 7,
    tkCdata = 8, tkCls = 9, tkConfig = 10, tkCursor = 13, tkCwrite = 14, tkData = 15,
    tkDeclare = 16, tkDelayms = 17, tkDelayus = 18, tkDevice = 19, tkDim = 21, tkEdata = 22,
    tkEnd = 23, tkEwrite = 25, tkFor = 26, tkTo = 27, tkNext = 28, tkStep = 29, tkGosub = 30,
    tkReturn = 31, tkGoto = 32, tkHigh = 33, tkSet = 34, tkIf = 35, tkThen = 36, tkElse = 37,
    tkEndif = 38, tkInclude = 39, tkInput = 41, tkLet = 42, tkLcdwrite = 44, tkClear = 50,
    tkOnInterrupt = 51, tkOutput = 52, tkOrg = 53, tkPlot = 56, tkPoke = 57, tkPrint = 59,
    tkPulsout = 61, tkPwm = 62, tkRem = 66, tkRestore = 67, tkRsout = 69, tkServo = 70,
    tkSetOsccal = 71, tkShout = 73, tkSnooze = 74, tkSleep = 75, tkSound = 76, tkStop = 77,
    tkSwap = 78, tkSymbol = 79, tkUnplot = 80, tkWhile = 81, tkWend = 82, tkInc = 83, tkDec = 84,
    tkRepeat = 85, tkUntil = 86, tkEndm = 87, tkExitm = 88, tkContext = 89, tkHpwm = 90,
    tkOnLowInterrupt = 91, tkLocal = 92, tkMacroParams = 93, tkRemarks = 94, tkSAsm = 95,
    tkToggle = 96, tkDefine = 97, tkSerin = 98, tkSerout = 99, tkButton = 100, tkOwrite = 102,
    tkDtmfout = 103, tkFreqout = 104, tkStr = 105, tkXin = 106, tkXout = 107,
    tkGlcdStrobeDelay = 108, tkHrsout = 110, tkBstart = 118, tkBstop = 119, tkBusack = 120,
    tkHbusout = 122, tkHbstart = 123, tkHbrestart = 124, tkHbstop = 125, tkHbusack = 126,
    tkBrestart = 127, tkWrite = 128, tkI2cwrite = 129, tkI2read = 130, tkAllDigital = 131,
    tkPortbPullups = 132, tkSetDefaults = 133, tkBootloader = 134, tkLibrary = 135,
    tkRsoutPin = 136, tkRsinPin = 137, tkSerialBaud = 138, tkRsoutMode = 139, tkRsinMode = 140,
    tkRsoutPace = 141, tkRsinTimeout = 142, tkSerialData = 143, tkSdaPin = 144, tkSclPin = 145,
    tkBusDelayms = 146, tkSlowBus = 147, tkHbusBitrate = 148, tkHserialParity = 149,
    tkHserialClear = 150, tkHserialSpbrg = 151, tkHserialTxsta = 152, tkHserialRcsta = 153,
    tkHserialBaud = 154, tkInternalBus = 155, tkLcdDtpin = 156, tkLcdRspin = 157,
    tkLcdEnpin = 158, tkLcdDtport = 159, tkLcdRwpin = 160, tkLcdCs1pin = 161, tkLcdCs2pin = 162,
    tkLcdInterface = 163, tkLcdLines = 164, tkLcdType = 165, tkInternalFont = 166,
    tkFontAddr = 167, tkGlcdCsInvert = 168, tkGlcdFastStrobe = 169, tkKeypadPort = 170,
    tkShiftDelayus = 171, tkAdinTad = 172, tkAdinStime = 173, tkAdinRes = 174,
    tkButtonDelay = 175, tkPulsinMaximum = 176, tkWatchdog = 177, tkXtal = 178,
    tkBank0Start = 179, tkBank0End = 180, tkBank1Start = 181, tkBank1End = 182,
    tkBank2Start = 183, tkBank2End = 184, tkHighBankBound = 185, tkPicPages = 186,
    tkRamBanks = 187, tkAvailableRam = 188, tkCore = 189, tkOnboardAdc = 190,
    tkAdcResolution = 191, tkEepromSize = 192, tkActualBanks = 193, tkOnboardUart = 194,
    tkOnboardUsb = 195, tkFlashCapable = 196, tkMsspType = 197, tkBankSelectSwitch = 198,
    tkSeed = 199, tkCerase = 200, tkGlcdReadDelay = 201, tkLdata = 202, tkSound2 = 204,
    tkBin2bcd = 205, tkBcd2bin = 206, tkDisable = 225, tkEnable = 226, tkResume = 227,
    tkVar = 229, tkByte = 230, tkWord = 231, tkBit = 232, tkFloat = 234, tkUsbin = 259,
    tkUsbout = 260, tkUsbinit = 261, tkUsbShowEnum = 262, tkUsbCountErrors = 263,
    tkUsbDescriptor = 264, tkUsbClassFile = 265, tkCcp1Pin = 266, tkCcp2Pin = 267,
    tkLoadbit = 268, tkSetbit = 270, tkClearbit = 271, tkOuta = 272, tkOutb = 273, tkOutc = 274,
    tkByteMath = 275;

// Function-type words: they may stand as operands (several also head statements).
constexpr TToken tkAdin = 0, tkBusin = 5, tkCounter = 11, tkCread = 12, tkDig = 20, tkEread = 24,
    tkInkey = 40, tkLcdread = 43, tkLookdown = 45, tkLookup = 46, tkLookdownl = 47,
    tkLookupl = 48, tkLow = 49, tkPeek = 54, tkPixel = 55, tkPot = 58, tkPulsin = 60,
    tkRandom = 63, tkRcin = 64, tkRead = 65, tkRsin = 68, tkShin = 72, tkSin = 85, tkCos = 86,
    tkOread = 101, tkHrsin = 109, tkAbs = 111, tkNcd = 112, tkDcd = 113, tkSqr = 114,
    tkMax = 115, tkMin = 116, tkDiv32 = 117, tkHbusin = 121, tkLread = 203, tkRev = 240,
    tkGetbit = 269;

// Reserved words.
constexpr TToken tkDword = 241, tkFileRef = 253;

// Assembler directives and context-save names.
constexpr TToken tkAsmDirective = 223, tkEqu = 224, tkDt = 226, tkDe = 227, tkDc = 228,
    tkDb = 235, tkUpper = 236, tkRamBank = 254, tkWsave = 255, tkPsave = 256, tkSsave = 257,
    tkFsrsave = 258;

struct KeywordEntry {
  std::string_view word;
  TToken token;
  TTokenClass token_class;
};

// Every word of the table (305 words), for tests and tools.
const KeywordEntry* Keyword_table_begin();
const KeywordEntry* Keyword_table_end();

// Exact, whole-word, case-sensitive lookup; sets c.scan.token_class (-1 for no keyword).
TToken Lookup_keyword(Compiler& c, std::string_view word);
// True when the word may not be a user name (MAX, MIN, REV, or class 0, 3 or 6).
bool Is_reserved_word(Compiler& c, std::string_view word);
