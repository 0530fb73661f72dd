// The simulated Nikon CoolScan film scanner (family "CoolScan"). It is driven
// by short ASCII commands: each command text is the data of a SEND(10), and
// what the scanner has to say is fetched with READ(10), as an answer (a
// 4-byte header with the body length, then the body) or as a one-byte
// acknowledgement. The film image comes back the same way, as answer blocks.
//
// Settings (a device section of ZQJASP16.INI, or SimAddTarget(..., "CoolScan",
// ...)), besides the generic Bed, BedDpi, DeviceType, Revision, Faults, Trace
// and TraceFile (BedWidth, BedLength, MinResolution and MaxResolution do not
// apply: the film area fixes the bed):
//   Vendor=Nikon         INQUIRY vendor (blank-padded to 8)
//   Product=COOLSCAN     INQUIRY product (blank-padded to 16)
//   BaseResolution=2700  dots per inch of one base pixel (1 to 65535)
//   FilmLength=3890      the second and third numbers of the RMI answer: the
//   FilmWidth=2590       film area is FilmWidth - 1 by FilmLength - 2 base
//                        pixels (each 3 to 99999)
//   Version=1.00         the RVER answer (at most 60 characters)
//   Measured=60          the exposure a measurement (PR,R) finds (0 to 65535)
//   AckByte=6            the acknowledgement byte (21 = the scanner refuses)
//   ReadyPolls=0         TEST UNIT READY answers NOT READY this many times
//                        after each command that moves the film or the head
//                        (MV, PR, EJ, INT, BX)
//   BlockBytes=16384     the most image bytes one answer block carries (whole
//                        lines, at least one line)
// The film is the bed's top left: base pixel (x, y) lies on the bed at
// (x * 1200 / BaseResolution, y * 1200 / BaseResolution) in 1/1200 inch.
//
// 00 TEST UNIT READY   GOOD when ready; NOT READY 2/04/01 during the
//                      ReadyPolls after a motion (the generic "notready"
//                      fault: a scanner that never gets ready).
// 03 REQUEST SENSE     18 bytes fixed format, as the generic scanner.
// 12 INQUIRY           36 bytes, as the generic scanner (device type 6).
// 2A SEND(10)          CDB byte 2 = 0 (else 5/24/00), bytes 6-8 the text
//                      length (big-endian). The text without a trailing
//                      CR LF is the command. An unknown text 5/20/00; a
//                      known command with wrong arguments 5/26/00. Neither
//                      changes anything.
// 28 READ(10)          Byte 2 = 0: the answer. The first READ of an answer
//                      sends its 4-byte header: byte 0 = 0, bytes 1-2 the
//                      body length N (big-endian), byte 3 = 0; the next
//                      READ sends the body, N bytes (the allocation length
//                      honoured; the answer is then done). The body is the
//                      content and one closing byte 0 that is not part of
//                      it. The answer to fetch is the last text command's
//                      answer not yet fetched, else the next image block of
//                      the scan in progress; with neither 5/2C/00.
//                      Byte 2 = 1: the acknowledgement of the last command
//                      that has one, 1 byte (AckByte), once; none pending
//                      5/2C/00. Any other byte 2 5/24/00.
// Any other operation code 5/20/00.
//
// Command texts (d: a decimal number; s: a signed one, "+0" or "-3"; the
// answers' contents):
//   RER                 answer: 1 byte, the error status (0)
//   RMI                 answer: 15 characters, BaseResolution, FilmLength and
//                       FilmWidth as 5 decimal digits each ("027000389002590")
//   RVER                answer: Version
//   RCND                answer: 100 bytes, zero but bytes 16-17: the exposure
//                       (little-endian; Measured after a measurement, else
//                       the last AP value)
//   RCB d               answer: 5 bytes, d as a 16-bit little-endian word,
//                       then 0, 0, 0
//   RLUT                answer: 256 bytes, the identity table 0..255
//   MVd,R  PR,R  EJ,R  Fd,R   acknowledged: move (position d), measure,
//                       eject, focus
//   CN CP MN MP         film mode: colour or mono, negative or positive
//   CB0,d,d,d,USd  CB1,d,d,d,USd   colour balance red, green, blue (25 to
//                       100) for negative (CB0) or positive (CB1) film
//   USd  APd  APIN  AGON  AGOFF  AVON  AVOF  INT  INM  CIC  CICOF  IFd
//   GMA8- GMA8 GML8- GML8 GMSWc
//   SFTs  SFTs,s,s  BRTs  BRTs,s,s  CNTs  CNTs,s,s   one value: gray; three:
//                       red, green, blue
//   S_RGBD  S_RGBL      scan mode: colour (pixel-interleaved R, G, B) or gray
//                       (the power-on mode)
//   BX d,d,d,d,d,d      Y offset, X offset (base pixels), Y step, X step
//                       (base pixels from one pixel to the next, at least 1),
//                       lines, pixels: starts the scan of that box (refused
//                       5/26/00 when the box leaves the film area or is
//                       empty). Pixel i of line j samples base pixel (X
//                       offset + i x X step, Y offset + j x Y step); gray =
//                       (77 red + 150 green + 29 blue) / 256 of the bed
//                       colour. Tone settings are kept, not applied.
// A cancelled transfer (FUNC21) ends the scan in progress.
//
// SimQuery keys, besides the generic "commands" and "count.OP": "texts"
// (command texts accepted), "film.colour", "film.negative", "balance.red",
// ".green", ".blue", "balance.film" (0 or 1, the CB form), "us", "exposure",
// "gain", "average", "shift.gray", ".red", ".green", ".blue", and likewise
// "brightness.*" and "contrast.*" (signed, as 32-bit two's complement),
// "mode" (0 gray, 1 colour), "if", "box.0" to "box.5", "position", "moves",
// "measures", "ejects", "resets" (INT), "scans", "scan.active", "remaining"
// (image bytes not yet fetched), "ack" (1 when one is pending).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scanner.h"

namespace zqsim {

class CSimCoolScan : public CSimScanner {
 public:
  CSimCoolScan();
  bool Configure(const CConfig& config, std::string* error) override;
  bool Query(const std::string& key, uint32_t& value) const override;

 protected:
  uint8_t OnTestUnitReady(CRequest& r) override;
  uint8_t OnRead(CRequest& r) override;
  void OnAbort() override;

 private:
  uint8_t OnSend(CRequest& r);
  // Runs one command text; answers the status.
  uint8_t Command(const std::string& text);
  void Answer(std::vector<uint8_t> content);
  void Acknowledge() { m_ackPending = true; }
  void Moved() { m_notReady = m_readyPolls; }
  uint8_t StartBox(const int32_t box[6]);
  // The next image block of the scan as an answer.
  void NextBlock();

  // Settings.
  uint32_t m_base = 2700, m_filmLength = 3890, m_filmWidth = 2590;
  std::string m_version = "1.00";
  uint32_t m_measured = 60, m_ackByte = 6, m_readyPolls = 0, m_blockBytes = 16384;

  // State the commands set.
  bool m_colourFilm = false, m_negative = false;
  uint32_t m_balance[3] = {50, 50, 50};
  uint32_t m_balanceFilm = 1, m_us = 0;
  uint32_t m_exposure = 50, m_rcndExposure = 50;
  bool m_gain = false, m_average = false;
  int32_t m_shift[4] = {0, 0, 0, 0};       // gray, red, green, blue
  int32_t m_brightness[4] = {0, 0, 0, 0};
  int32_t m_contrast[4] = {0, 0, 0, 0};
  bool m_colourMode = false;
  uint32_t m_if = 0;
  int32_t m_box[6] = {0, 0, 0, 0, 0, 0};
  uint32_t m_position = 0, m_moves = 0, m_measures = 0, m_ejects = 0, m_resets = 0;
  uint32_t m_texts = 0, m_boxScans = 0;
  uint32_t m_notReady = 0;

  // The answer being fetched: header sent or not, and the body.
  bool m_answerPending = false, m_headerSent = false;
  std::vector<uint8_t> m_body;
  bool m_ackPending = false;

  // The scan in progress.
  struct Run {
    bool active = false;
    uint32_t x0 = 0, y0 = 0, xstep = 1, ystep = 1, lines = 0, pixels = 0, lineBytes = 0;
    bool colour = false;
    uint32_t nextLine = 0;
  } m_run;
};

}  // namespace zqsim
