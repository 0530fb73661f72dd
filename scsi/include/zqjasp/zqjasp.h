// ZQJASP16.DLL: the SCSI library through which every device module reaches
// its scanner. This header is shared by the library and by its callers: the
// two records that cross the boundary, the entry points "FUNC1".."FUNC26" as
// function-pointer types for GetProcAddress, the library's status codes, and
// the control exports with which tests set up the simulated bus.
//
// Entry points (stdcall, exported undecorated by name). The 32-bit connection
// handle is always the last argument where it is passed. Every entry that
// takes a connection answers 0 for a handle that is not open (FUNC5 excepted).
//
//   FUNC1 (w1, w2)                  not used; answers 0
//   FUNC2 ()                        opens a connection; answers its handle, 0
//                                   when the library did not start up
//   FUNC3 (conn)                    closes the connection; 1 when it was open
//   FUNC4 (WORD* count)             writes the number of host adapters; 1, or
//                                   0 for a null pointer
//   FUNC5 (conn)                    status code: with 0, the start-up status
//                                   of the library (0 = ready); with an open
//                                   connection, the code of its last execution
//                                   (0 = it succeeded, or none yet); with a
//                                   handle that is not open, 0x0010
//   FUNC6 (WORD code)               a text describing the code, allocated with
//                                   the C run time's malloc; the caller frees
//                                   it with free
//   FUNC7 (ScsiStatus*, conn)       fills the record with the status of the
//                                   connection's last execution (all zero and
//                                   a null sense pointer before the first);
//                                   1 = filled
//   FUNC8 (ScsiAddress*, conn)      addresses the following commands to that
//                                   host, target and LUN; 1 = done, 0 when the
//                                   address is out of range (host not below
//                                   the adapter count, target or LUN above 7)
//   FUNC9 (w1, w2, conn)            not used; answers 0
//   FUNC10(cdb, length, conn)       copies the CDB (1 to 16 bytes) for the next
//                                   execution; 0 = refused
//   FUNC11(buffer, length, conn)    keeps the data buffer for the next
//                                   execution (null and 0: no data phase); 1,
//                                   or 0 for a null buffer with a length
//   FUNC12(mode, conn)              executes the prepared command; non-zero =
//                                   success, else FUNC7 tells why. Modes: 1 =
//                                   data to the device only, 3 = no data phase,
//                                   0 and any other value = the direction the
//                                   command has. A data phase against the mode
//                                   is host status 0x12.
//   FUNC13(wanted, conn)            bytes one execution can move: the smaller
//                                   of wanted and the transfer buffer size
//   FUNC14..FUNC16(w1, w2, conn)    not used; answer 0
//   FUNC17(conn)                    ends the command: the CDB and the data
//                                   buffer are forgotten, the status stays
//                                   valid until the next execution; 1
//   FUNC18(w, conn)                 not used; answers 0
//   FUNC19(conn), FUNC20(conn)      not used; answer 0
//   FUNC21(conn)                    cancels the transfer in progress on the
//                                   selected device; non-zero = cancelled
//   FUNC22(w1, w2, w3, w4, conn)    not used; answers 0
//   FUNC23(w1, w2, conn)            not used; answers 0
//   FUNC24(mode word, conn)         sets the connection's mode word (bit 0:
//                                   yield while waiting; the simulated bus
//                                   never waits); answers the previous word,
//                                   1 on a new connection
//   FUNC25(conn)                    not used; answers 0
//   FUNC26 ()                       not used; answers 0
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Status of the last executed command, filled by FUNC7.
struct ScsiStatus {
  uint16_t wHostStatus;                // 0: 0 no error, 0x11 selection timeout,
                                       //    0x12 data overrun or underrun
  uint16_t wTargetStatus;              // 2: SCSI status byte: 0 GOOD,
                                       //    2 CHECK CONDITION, 8 BUSY
  uint16_t wSenseKey;                  // 4: sense key (CHECK CONDITION only)
  uint16_t wAdditionalSenseCode;       // 6
  uint16_t wAdditionalSenseQualifier;  // 8
  const uint8_t* lpSenseData;          // 10: the raw sense bytes of the command
                                       //     (below); null when it had none
  uint32_t dwResidual;                 // 14: bytes of the data buffer that the
                                       //     data phase did not move, as two
                                       //     16-bit words, low word first
};

// ScsiStatus::lpSenseData points at the bytes REQUEST SENSE would have
// answered for the command, in the device's own format, fetched by the
// library on CHECK CONDITION (it is null after GOOD, BUSY, a selection
// timeout, or a command that never reached the bus). The bytes belong to the
// connection: they stay valid until its next execution (FUNC12) or until it
// is closed. Their number is the "senselength" of SimQueryConnection; by
// format:
//   generic SCSI-2 scanner: 18 bytes, fixed format (byte 0 = 0x70, or 0xF0
//       with a valid information field; byte 2 = EOM 0x40, ILI 0x20 and the
//       sense key; bytes 3-6 information; byte 7 = 10, the additional length;
//       bytes 12 and 13 ASC and ASCQ; bytes 15-17 the field pointer)
//   Microtek family: its own 4 bytes (sim/microtek.h documents them)
// Whatever the format, the words at 4 to 8 carry the sense key, ASC and ASCQ.

// Address of one logical unit, passed to FUNC8.
struct ScsiAddress {
  uint16_t wHost;    // host adapter, counted from 0
  uint16_t wTarget;  // target id, 0 to 7
  uint16_t wLun;     // logical unit, 0 to 7
};

#pragma pack(pop)

static_assert(sizeof(ScsiStatus) == 18, "ScsiStatus is 18 bytes");
static_assert(offsetof(ScsiStatus, wHostStatus) == 0, "host status at 0");
static_assert(offsetof(ScsiStatus, wTargetStatus) == 2, "target status at 2");
static_assert(offsetof(ScsiStatus, wSenseKey) == 4, "sense key at 4");
static_assert(offsetof(ScsiStatus, wAdditionalSenseCode) == 6, "ASC at 6");
static_assert(offsetof(ScsiStatus, wAdditionalSenseQualifier) == 8, "ASCQ at 8");
static_assert(offsetof(ScsiStatus, lpSenseData) == 10, "sense bytes pointer at 10");
static_assert(sizeof(ScsiStatus::lpSenseData) == 4, "a 32-bit pointer");
static_assert(offsetof(ScsiStatus, dwResidual) == 14, "residual at 14");
static_assert(sizeof(ScsiAddress) == 6, "ScsiAddress is 6 bytes");
static_assert(offsetof(ScsiAddress, wTarget) == 2, "target at 2");
static_assert(offsetof(ScsiAddress, wLun) == 4, "LUN at 4");

// Bits of a connection's "flags" (SimQueryConnection): how its last
// execution ended, beyond the status record.
enum : uint8_t {
  ZQ_STATUS_SENSE_VALID = 0x01,  // the library fetched the device's sense data
  ZQ_STATUS_EOM = 0x02,          // the sense data had the end-of-medium bit
  ZQ_STATUS_ILI = 0x04,          // ... the incorrect-length bit
  ZQ_STATUS_ABORTED = 0x08,      // the command's transfer was cancelled (FUNC21)
};

// Host adapter and target status values.
enum : uint16_t {
  ZQ_HOST_OK = 0x00,
  ZQ_HOST_SELECTION_TIMEOUT = 0x11,
  ZQ_HOST_DATA_RUN = 0x12,
  ZQ_TARGET_GOOD = 0x00,
  ZQ_TARGET_CHECK_CONDITION = 0x02,
  ZQ_TARGET_BUSY = 0x08,
};

// Status codes of FUNC5, described by FUNC6. Codes 1 to 0x0F are start-up
// failures (a start-up status may also be any other value a test sets).
enum : uint16_t {
  ZQ_OK = 0x0000,                 // "No error."
  ZQ_ERR_NOT_INSTALLED = 0x0001,  // "The SCSI manager is not installed."
  ZQ_ERR_NO_ADAPTER = 0x0002,     // "No SCSI host adapter was found."
  ZQ_ERR_MANAGER_BUSY = 0x0003,   // "The SCSI manager is busy."
  ZQ_ERR_NO_MEMORY = 0x0004,      // "Not enough memory for the SCSI manager."
  ZQ_ERR_NO_CONNECTION = 0x0010,  // "The connection is not open."
  ZQ_ERR_NO_CDB = 0x0011,         // "No command was prepared."
  ZQ_ERR_BAD_ADDRESS = 0x0012,    // "No device address is selected."
  ZQ_ERR_SELECTION = 0x0020,      // "The device did not answer the selection."
  ZQ_ERR_DATA_RUN = 0x0021,       // "The data phase did not fit the buffer."
  ZQ_ERR_CHECK = 0x0022,          // "The device reported a check condition."
  ZQ_ERR_BUSY = 0x0023,           // "The device is busy."
  ZQ_ERR_ABORTED = 0x0025,        // "The command was cancelled."
};

// The entry points, as GetProcAddress("FUNCn") answers them.
typedef uint16_t(WINAPI* PFN_ZQ_FUNC1)(uint16_t w1, uint16_t w2);
typedef uint32_t(WINAPI* PFN_ZQ_FUNC2)();
typedef uint16_t(WINAPI* PFN_ZQ_FUNC3)(uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC4)(uint16_t* count);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC5)(uint32_t conn);
typedef char*(WINAPI* PFN_ZQ_FUNC6)(uint16_t code);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC7)(ScsiStatus* status, uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC8)(ScsiAddress* address, uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC9)(uint16_t w1, uint16_t w2, uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC10)(const uint8_t* cdb, uint32_t length, uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC11)(void* buffer, uint32_t length, uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC12)(uint16_t mode, uint32_t conn);
typedef uint32_t(WINAPI* PFN_ZQ_FUNC13)(uint32_t wanted, uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC14)(uint16_t w1, uint16_t w2, uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC15)(uint16_t w1, uint16_t w2, uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC16)(uint16_t w1, uint16_t w2, uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC17)(uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC18)(uint16_t w, uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC19)(uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC20)(uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC21)(uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC22)(uint16_t w1, uint16_t w2, uint16_t w3, uint16_t w4, uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC23)(uint16_t w1, uint16_t w2, uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC24)(uint16_t mode, uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC25)(uint32_t conn);
typedef uint16_t(WINAPI* PFN_ZQ_FUNC26)();

// ---------------------------------------------------------------------------
// The simulated bus
//
// Every executed command goes to the device at the selected address; an
// address with nothing on it answers host status 0x11. A device answers as a
// SCSI-2 scanner (peripheral type 6) of its family. Data the device sends that
// is shorter than the buffer succeeds with a residual (ScsiStatus::dwResidual);
// data longer than the buffer moves what fits and answers host status 0x12.
// On CHECK CONDITION the library fetches the sense data itself: the sense
// words and the raw bytes of the status record (ScsiStatus::lpSenseData); the
// device still keeps it for one REQUEST SENSE until its next command.
//
// Profile "ZQJASP16.INI" beside the library, read on the first call of any
// entry point unless a test set the bus up through the control exports first:
//
//   [ZQJASP16]
//   Adapters=1                number of host adapters (0 to 8)
//   TransferBuffer=65536      bytes one execution can move (FUNC13)
//   StartupStatus=0           non-zero: FUNC5(0) answers it, FUNC2 answers 0
//   Trace=Off                 "On": write the trace
//   TraceFile=ZQJASP16.TRC    trace file (relative names: beside the profile)
//   TraceData=16              data bytes to the device a trace line shows
//                             (1 to 512)
//
//   [Device H:T:L]            one section per device, e.g. [Device 0:3:0]
//   Family=Generic            which simulated scanner answers there: "Generic"
//                             (below) or a family of its own, whose commands
//                             and settings its header under sim/ documents:
//                             "Microtek" (ScanMaker II/III, microtek.h),
//                             "ScanJet" (HP ScanJet, scanjet.h), "Panasonic"
//                             (FX-RS308C with or without its feeder,
//                             panasonic.h), "M309x" (Fujitsu M3093, M3096,
//                             M3097, fujitsu_m309x.h), "ScanPartner"
//                             (Fujitsu ScanPartner 10, 10C, Jr,
//                             scanpartner.h)
//   Model=                    the family's model name (the family reads it)
//   Vendor=ZEMBRA             INQUIRY vendor, padded with blanks to 8
//   Product=SCSI-2 SCANNER    INQUIRY product, padded to 16
//   Revision=1.00             INQUIRY revision, padded to 4
//   DeviceType=6              INQUIRY byte 0
//   Bed=Chart                 "Chart" (the test chart below), "White", or the
//                             path of a BMP file (24-bit or 8-bit, relative
//                             names beside the profile)
//   BedDpi=                   resolution of a BMP bed; default: the file's
//                             own, else 300
//   BedWidth=10200            bed size in 1/1200 inch (8.5 x 14 inches)
//   BedLength=16800
//   MinResolution=1           resolutions a window may ask for
//   MaxResolution=2400
//   Faults=                   faults, separated by ',' or ';' (grammar below)
//   Feeder=Off                "On": a sheet feeder (also On when Sheets is set)
//   Sheets=0                  sheets in the feeder's chute at power-on
//   JamAt=0                   the K-th sheet fed jams (0: none); it is lost
//   CoverOpen=0               the first N feeds find the cover open
//   UnitAttention=Off         "On": the first command after power-on (not
//                             INQUIRY or REQUEST SENSE) answers 6/29/00
//                             (sim/feeder.h documents the feeder model; each
//                             family reports its conditions in its own sense)
//   Trace=On                  "Off": this device writes no trace lines
//   TraceFile=                this device's lines go to this file instead
//
// Faults (OP, KEY, ASC and ASCQ in hex, "*" as OP = any command; N, K and
// BYTES decimal). Commands are counted from the moment the fault is set;
// check and short count only the commands that no fault answered BUSY or NOT
// READY, reject counts the CDBs handed to FUNC10.
//   busy N [OP]                    the next N commands answer BUSY
//   notready N                     the next N TEST UNIT READY answer CHECK
//                                  CONDITION, sense 2/04/01
//   check OP K KEY ASC ASCQ [N]    the K-th command of that kind (and the N-1
//                                  after it) answers CHECK CONDITION with that
//                                  sense
//   timeout [N]                    the next N selections time out (host status
//                                  0x11); without N every one
//   short OP K BYTES [N]           the K-th command of that kind (and the N-1
//                                  after it) sends at most BYTES bytes and
//                                  ends GOOD (a READ goes on from there)
//   refuse OP                      every command of that kind answers CHECK
//                                  CONDITION 5/24/00 (invalid field in CDB)
//   reject OP [K]                  FUNC10 refuses the CDB of that kind (the
//                                  K-th one; without K every one)
//   abort accept                   FUNC21 cancels (the default)
//   abort refuse [N]               FUNC21 refuses the next N times; without N
//                                  always
//
// Trace: one line per executed command, and one per FUNC21:
//   H:T:L CDB=28 00 00 00 00 00 00 03 E8 00 DIR=IN LEN=1000 HOST=00 TARGET=00 SENSE=0/00/00 MOVED=1000
//   H:T:L CDB=24 00 00 00 00 00 00 00 30 00 DIR=OUT LEN=48 DATA=00 00 ... HOST=00 TARGET=00 SENSE=0/00/00 MOVED=48
//   H:T:L ABORT ACCEPTED        (or REFUSED)
// DIR is the direction of the device's data phase (NONE: it had none), LEN
// the buffer length, DATA the first bytes sent to the device (TraceData), SENSE
// key/ASC/ASCQ in hex, MOVED the bytes moved. Commands that never reach the
// bus (nothing prepared, no address selected) write no line.
//
// ---------------------------------------------------------------------------
// The generic SCSI-2 scanner
//
// Commands: TEST UNIT READY (00), REQUEST SENSE (03, 18 bytes fixed format),
// INQUIRY (12; standard data of 36 bytes, allocation length honoured; EVPD
// page 0 only), RESERVE UNIT (16), RELEASE UNIT (17), SET WINDOW (24), SCAN
// (1B), READ(10) (28, data type code 0 = image), OBJECT POSITION (31, position
// types 0 to 4; with a feeder, type 1 feeds a sheet into position and type 0
// sends it out: no sheet 2/3A/00, a jam 3/80/01, the cover open 2/80/02).
// Any other operation code answers 5/20/00.
//
// SET WINDOW: CDB bytes 6-8 = parameter list length; header of 8 bytes with
// the window descriptor length in bytes 6-7; the first descriptor from byte 8
// in the SCSI-2 layout, big-endian: window id, X and Y resolution (dpi), upper
// left X and Y, width and length in 1/1200 inch, brightness, threshold,
// contrast, image composition, bits per pixel, halftone pattern, RIF bit and
// padding type, bit ordering, compression type and argument. The list must
// reach the bits-per-pixel byte (list byte 34): else 5/1A/00. Unsupported
// values answer 5/26/00: resolution outside the device's range, width or
// length giving no pixel (or more than 65535 pixels a line), upper left
// outside the bed (a window reaching past the bed scans white there), bit
// ordering or compression other than 0, or a composition and depth other
// than 0 or 1 with 1 bit, 2 with 4 or 8 bits, 5 with 8 or 24 bits. Fields
// beyond the list's end count as 0 (the default 36-byte list of the SET
// WINDOW command ends inside the halftone pattern: RIF, bit ordering and
// compression are then not sent). SCAN starts the image of the window it names (the last
// window set when its list is empty); READ(10) then sends the image bytes in
// order. Reading past the end of the image sends what is left and answers
// CHECK CONDITION with sense key 0, EOM and ILI, and the missing count in the
// information field; READ before a SCAN answers 5/2C/00.
//
// Image of a window with upper left x0, y0, width W and length L (1/1200
// inch), resolutions Rx and Ry (dpi); integer division throughout:
//   pixels per line  P = W * Rx / 1200        lines  N = L * Ry / 1200
//   pixel i of line j samples the bed at
//     X = x0 + (i * 1200) / Rx               Y = y0 + (j * 1200) / Ry
//   raw colour (R, G, B) = the bed at (X, Y); white outside the bed
//   grey      = (77 R + 150 G + 29 B) / 256
//   adjust(v) = v' clamped to 0..255, v' = b + ((v - 128) * c) / 128 with the
//               division truncating toward zero; b = brightness, c = contrast
//               (a window byte of 0 counts as 128, so 128/128 leaves v as it is)
//   composition 0, 1 bit:   black when adjust(grey) < threshold (0 counts as 128)
//   composition 1, 1 bit:   black when adjust(grey) < M[j % 4][i % 4] * 16 + 8,
//                           M = {{0,8,2,10},{12,4,14,6},{3,11,1,9},{15,7,13,5}}
//     1-bit pixels: black = 1 with RIF 0, black = 0 with RIF 1; pixel i in bit
//     7 - i % 8 of byte i / 8; a line holds (P + 7) / 8 bytes, spare bits 0
//   composition 2, 8 bits:  adjust(grey); 4 bits: adjust(grey) / 16, two pixels
//                           a byte, the first in the high nibble
//   composition 5, 24 bits: adjust(R), adjust(G), adjust(B) per pixel
//   composition 5, 8 bits:  one colour plane per SCAN, red, green, blue in
//                           turn (the turn starts again at red after blue and
//                           whenever a window of another kind is set)
// Lines follow each other without fill bytes, top line first.
//
// The test chart: colour(X, Y) for X, Y in 1/1200 inch, integer arithmetic,
// band = (Y / 1200) % 8, v = Y % 1200, col = (X / 1200) % 8, g = (X / 40) % 256:
//   band 0  grey ramp:        (g, g, g)
//   band 1  colour ramp:      (g, v * 255 / 1199, 255 - g)
//   band 2  patches:          v < 600: A[col], else B[col], with
//                             A = white, black, red, green, blue, cyan,
//                                 magenta, yellow (each channel 0 or 255)
//                             B = grey (255 * col / 7) in all three channels
//   band 3  vertical lines:   w = 1 << col; black when (X / w) is odd, else white
//   band 4  horizontal lines: w = 1 << col; black when (v / w) is odd, else white
//   band 5  diagonal stripes: S[((X + Y) / 100) % 6], S = red, yellow, green,
//                             cyan, blue, magenta
//   band 6  checkerboard:     black when (X / 75 + Y / 75) is odd, else white
//   band 7  detail:           (X % 256, Y % 256, ((X ^ Y) / 8) % 256)
//
// A BMP bed of resolution D dpi lies at the bed's top left corner: the bed at
// (X, Y) is the file's pixel (X * D / 1200, Y * D / 1200) counted from the
// image's top left; white outside the image.
//
// ---------------------------------------------------------------------------
// Control exports (stdcall, undecorated), for tests and tools. Texts are
// zero-terminated; every export answers 0 on failure.
//
//   SimReset()                          empty bus: no devices, 1 adapter,
//                                       transfer buffer 65536, start-up status
//                                       0, trace off; the default profile is
//                                       then no longer read. Open connections
//                                       stay open, their address is forgotten.
//   SimLoadProfile(path)                reset, then set the bus up from that
//                                       profile (null: the one beside the
//                                       library); 0 when the file is missing or
//                                       a device section is not valid
//   SimSetAdapters(count)               number of host adapters (0 to 8)
//   SimSetTransferBuffer(bytes)         FUNC13's limit (0: no buffer)
//   SimSetStartupStatus(code)           FUNC5(0) answers it; FUNC2 answers 0
//                                       while it is not 0
//   SimAddTarget(h, t, l, family, settings)
//                                       puts a device of that family at that
//                                       address (replacing one there);
//                                       settings: "Key=Value" items of a device
//                                       section, separated by ';' or line ends
//                                       (so faults there are separated by ',')
//   SimRemoveTarget(h, t, l)            takes the device away
//   SimSetFault(h, t, l, spec)          adds the faults of spec (grammar
//                                       above; "none" clears them all)
//   SimTrace(path)                      trace on into that file (appended);
//                                       null or "" switches it off
//   SimQuery(h, t, l, key, value*)      a number of the device's state, 1 when
//                                       the key is known: "commands" (commands
//                                       received), "count.OP" (commands of
//                                       opcode OP, hex), "reserved", "scans",
//                                       "position" (last OBJECT POSITION type),
//                                       "remaining" (image bytes not yet read),
//                                       "plane", "window.xres", "window.yres",
//                                       "window.x", "window.y", "window.width",
//                                       "window.length", "window.composition",
//                                       "window.bpp", "window.id",
//                                       "window.pixels", "window.lines",
//                                       "window.bytesperline".
//                                       With h = 0xFFFF, the library's:
//                                       "connections", "mode" (the mode word
//                                       FUNC24 set last), "adapters",
//                                       "transferbuffer", "startup"
//   SimQueryConnection(conn, key, value*)
//                                       a number of an open connection's last
//                                       execution, 1 when the key is known:
//                                       "opcode" (its operation code; 0 before
//                                       the first), "flags" (ZQ_STATUS_* bits),
//                                       "status" (the code FUNC5 answers),
//                                       "senselength" (bytes at lpSenseData, 0
//                                       when it is null)
//   SimLastError(text, size)            why the last control export failed:
//                                       copies the reason (cut to size - 1
//                                       characters) and answers its length;
//                                       0 after a control call that succeeded
typedef uint16_t(WINAPI* PFN_ZQ_SimReset)();
typedef uint16_t(WINAPI* PFN_ZQ_SimLoadProfile)(const char* path);
typedef uint16_t(WINAPI* PFN_ZQ_SimSetAdapters)(uint16_t count);
typedef uint16_t(WINAPI* PFN_ZQ_SimSetTransferBuffer)(uint32_t bytes);
typedef uint16_t(WINAPI* PFN_ZQ_SimSetStartupStatus)(uint16_t code);
typedef uint16_t(WINAPI* PFN_ZQ_SimAddTarget)(uint16_t host, uint16_t target, uint16_t lun, const char* family,
                                              const char* settings);
typedef uint16_t(WINAPI* PFN_ZQ_SimRemoveTarget)(uint16_t host, uint16_t target, uint16_t lun);
typedef uint16_t(WINAPI* PFN_ZQ_SimSetFault)(uint16_t host, uint16_t target, uint16_t lun, const char* spec);
typedef uint16_t(WINAPI* PFN_ZQ_SimTrace)(const char* path);
typedef uint16_t(WINAPI* PFN_ZQ_SimQuery)(uint16_t host, uint16_t target, uint16_t lun, const char* key,
                                          uint32_t* value);

typedef uint16_t(WINAPI* PFN_ZQ_SimQueryConnection)(uint32_t conn, const char* key, uint32_t* value);
typedef uint32_t(WINAPI* PFN_ZQ_SimLastError)(char* text, uint32_t size);

// SimQuery's host for the library's own values.
enum : uint16_t { ZQ_SIM_LIBRARY = 0xFFFF };
