// TWAIN 1.x records and constants, as the published standard defines them.
// Records use 2-byte packing so they match what applications and the Source
// Manager pass across the DS_Entry / DSM_Entry boundary.
#pragma once

#include <windows.h>
#include <cstddef>
#include <cstdint>

// ---- basic types -----------------------------------------------------------
typedef char            TW_STR32[34];
typedef char            TW_STR64[66];
typedef char            TW_STR128[130];
typedef char            TW_STR255[256];
typedef char            TW_INT8;
typedef int16_t         TW_INT16;
typedef int32_t         TW_INT32;
typedef uint8_t         TW_UINT8;
typedef uint16_t        TW_UINT16;
typedef uint32_t        TW_UINT32;
typedef uint16_t        TW_BOOL;
typedef void*           TW_MEMREF;
typedef HANDLE          TW_HANDLE;
typedef TW_UINT8*       TW_PUINT8;

#pragma pack(push, 2)

struct TW_FIX32 {
  TW_INT16  Whole;
  TW_UINT16 Frac;
};

struct TW_FRAME {
  TW_FIX32 Left;
  TW_FIX32 Top;
  TW_FIX32 Right;
  TW_FIX32 Bottom;
};

struct TW_VERSION {
  TW_UINT16 MajorNum;
  TW_UINT16 MinorNum;
  TW_UINT16 Language;
  TW_UINT16 Country;
  TW_STR32  Info;
};

struct TW_IDENTITY {
  TW_UINT32  Id;
  TW_VERSION Version;
  TW_UINT16  ProtocolMajor;
  TW_UINT16  ProtocolMinor;
  TW_UINT32  SupportedGroups;
  TW_STR32   Manufacturer;
  TW_STR32   ProductFamily;
  TW_STR32   ProductName;
};

struct TW_CAPABILITY {
  TW_UINT16 Cap;
  TW_UINT16 ConType;
  TW_HANDLE hContainer;
};

struct TW_ONEVALUE {
  TW_UINT16 ItemType;
  TW_UINT32 Item;
};

struct TW_ENUMERATION {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  TW_UINT32 CurrentIndex;
  TW_UINT32 DefaultIndex;
  TW_UINT8  ItemList[1];
};

struct TW_RANGE {
  TW_UINT16 ItemType;
  TW_UINT32 MinValue;
  TW_UINT32 MaxValue;
  TW_UINT32 StepSize;
  TW_UINT32 DefaultValue;
  TW_UINT32 CurrentValue;
};

struct TW_ARRAY {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  TW_UINT8  ItemList[1];
};

struct TW_EVENT {
  TW_MEMREF pEvent;
  TW_UINT16 TWMessage;
};

struct TW_IMAGEINFO {
  TW_FIX32  XResolution;
  TW_FIX32  YResolution;
  TW_INT32  ImageWidth;
  TW_INT32  ImageLength;
  TW_INT16  SamplesPerPixel;
  TW_INT16  BitsPerSample[8];
  TW_INT16  BitsPerPixel;
  TW_BOOL   Planar;
  TW_INT16  PixelType;
  TW_UINT16 Compression;
};

struct TW_IMAGELAYOUT {
  TW_FRAME  Frame;
  TW_UINT32 DocumentNumber;
  TW_UINT32 PageNumber;
  TW_UINT32 FrameNumber;
};

struct TW_MEMORY {
  TW_UINT32 Flags;
  TW_UINT32 Length;
  TW_MEMREF TheMem;
};

struct TW_IMAGEMEMXFER {
  TW_UINT16 Compression;
  TW_UINT32 BytesPerRow;
  TW_UINT32 Columns;
  TW_UINT32 Rows;
  TW_UINT32 XOffset;
  TW_UINT32 YOffset;
  TW_UINT32 BytesWritten;
  TW_MEMORY Memory;
};

struct TW_PENDINGXFERS {
  TW_UINT16 Count;
  TW_UINT32 Reserved;
};

struct TW_SETUPMEMXFER {
  TW_UINT32 MinBufSize;
  TW_UINT32 MaxBufSize;
  TW_UINT32 Preferred;
};

struct TW_SETUPFILEXFER {
  TW_STR255 FileName;
  TW_UINT16 Format;
  TW_INT16  VRefNum;
};

struct TW_STATUS {
  TW_UINT16 ConditionCode;
  TW_UINT16 Reserved;
};

struct TW_USERINTERFACE {
  TW_BOOL   ShowUI;
  TW_BOOL   ModalUI;
  TW_HANDLE hParent;
};

struct TW_ELEMENT8 {
  TW_UINT8 Index;
  TW_UINT8 Channel1;
  TW_UINT8 Channel2;
  TW_UINT8 Channel3;
};

struct TW_PALETTE8 {
  TW_UINT16   NumColors;
  TW_UINT16   PaletteType;
  TW_ELEMENT8 Colors[256];
};

struct TW_GRAYRESPONSE {
  TW_ELEMENT8 Response[1];
};

struct TW_RGBRESPONSE {
  TW_ELEMENT8 Response[1];
};

struct TW_DECODEFUNCTION {
  TW_FIX32 StartIn;
  TW_FIX32 BreakIn;
  TW_FIX32 EndIn;
  TW_FIX32 StartOut;
  TW_FIX32 BreakOut;
  TW_FIX32 EndOut;
  TW_FIX32 Gamma;
  TW_FIX32 SampleDensity;
};

struct TW_TRANSFORMSTAGE {
  TW_DECODEFUNCTION Decode[3];
  TW_FIX32          Mix[3][3];
};

struct TW_CIEPOINT {
  TW_FIX32 X;
  TW_FIX32 Y;
  TW_FIX32 Z;
};

struct TW_CIECOLOR {
  TW_UINT16         ColorSpace;
  TW_INT16          LowEndian;
  TW_INT16          DeviceDependent;
  TW_INT32          VersionNumber;
  TW_TRANSFORMSTAGE StageABC;
  TW_TRANSFORMSTAGE StageLMN;
  TW_CIEPOINT       WhitePoint;
  TW_CIEPOINT       BlackPoint;
  TW_CIEPOINT       WhitePaper;
  TW_CIEPOINT       BlackInk;
  TW_FIX32          Samples[1];
};

struct TW_JPEGCOMPRESSION {
  TW_UINT16 ColorSpace;
  TW_UINT32 SubSampling;
  TW_UINT16 NumComponents;
  TW_UINT16 RestartFrequency;
  TW_UINT16 QuantMap[4];
  TW_MEMORY QuantTable[4];
  TW_UINT16 HuffmanMap[4];
  TW_MEMORY HuffmanDC[2];
  TW_MEMORY HuffmanAC[2];
};

#pragma pack(pop)

typedef TW_IDENTITY*      pTW_IDENTITY;
typedef TW_CAPABILITY*    pTW_CAPABILITY;
typedef TW_ONEVALUE*      pTW_ONEVALUE;
typedef TW_ENUMERATION*   pTW_ENUMERATION;
typedef TW_RANGE*         pTW_RANGE;
typedef TW_ARRAY*         pTW_ARRAY;
typedef TW_FIX32*         pTW_FIX32;
typedef TW_FRAME*         pTW_FRAME;
typedef TW_EVENT*         pTW_EVENT;
typedef TW_IMAGEINFO*     pTW_IMAGEINFO;
typedef TW_IMAGELAYOUT*   pTW_IMAGELAYOUT;
typedef TW_IMAGEMEMXFER*  pTW_IMAGEMEMXFER;
typedef TW_PENDINGXFERS*  pTW_PENDINGXFERS;
typedef TW_SETUPMEMXFER*  pTW_SETUPMEMXFER;
typedef TW_SETUPFILEXFER* pTW_SETUPFILEXFER;
typedef TW_STATUS*        pTW_STATUS;
typedef TW_USERINTERFACE* pTW_USERINTERFACE;
typedef TW_PALETTE8*      pTW_PALETTE8;

static_assert(sizeof(TW_FIX32) == 4, "TW_FIX32");
static_assert(sizeof(TW_FRAME) == 16, "TW_FRAME");
static_assert(sizeof(TW_VERSION) == 42, "TW_VERSION");
static_assert(sizeof(TW_IDENTITY) == 156, "TW_IDENTITY");
static_assert(sizeof(TW_CAPABILITY) == 8, "TW_CAPABILITY");
static_assert(sizeof(TW_ONEVALUE) == 6, "TW_ONEVALUE");
static_assert(offsetof(TW_ENUMERATION, ItemList) == 14, "TW_ENUMERATION");
static_assert(sizeof(TW_RANGE) == 22, "TW_RANGE");
static_assert(offsetof(TW_ARRAY, ItemList) == 6, "TW_ARRAY");
static_assert(sizeof(TW_EVENT) == 6, "TW_EVENT");
static_assert(sizeof(TW_IMAGEINFO) == 42, "TW_IMAGEINFO");
static_assert(sizeof(TW_IMAGELAYOUT) == 28, "TW_IMAGELAYOUT");
static_assert(sizeof(TW_MEMORY) == 12, "TW_MEMORY");
static_assert(sizeof(TW_IMAGEMEMXFER) == 38, "TW_IMAGEMEMXFER");
static_assert(sizeof(TW_PENDINGXFERS) == 6, "TW_PENDINGXFERS");
static_assert(sizeof(TW_SETUPMEMXFER) == 12, "TW_SETUPMEMXFER");
static_assert(sizeof(TW_SETUPFILEXFER) == 260, "TW_SETUPFILEXFER");
static_assert(sizeof(TW_STATUS) == 4, "TW_STATUS");
static_assert(sizeof(TW_USERINTERFACE) == 8, "TW_USERINTERFACE");
static_assert(sizeof(TW_ELEMENT8) == 4, "TW_ELEMENT8");
static_assert(sizeof(TW_PALETTE8) == 1028, "TW_PALETTE8");
static_assert(sizeof(TW_GRAYRESPONSE) == 4, "TW_GRAYRESPONSE");
static_assert(sizeof(TW_RGBRESPONSE) == 4, "TW_RGBRESPONSE");
static_assert(sizeof(TW_DECODEFUNCTION) == 32, "TW_DECODEFUNCTION");
static_assert(sizeof(TW_TRANSFORMSTAGE) == 132, "TW_TRANSFORMSTAGE");
static_assert(sizeof(TW_CIECOLOR) == 326, "TW_CIECOLOR");
static_assert(sizeof(TW_JPEGCOMPRESSION) == 122, "TW_JPEGCOMPRESSION");

// ---- entry points ------------------------------------------------------------
typedef TW_UINT16 (WINAPI *DSMENTRYPROC)(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest,
                                         TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                         TW_MEMREF pData);
typedef TW_UINT16 (WINAPI *DSENTRYPROC)(pTW_IDENTITY pOrigin, TW_UINT32 DG,
                                        TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);

// ---- protocol version --------------------------------------------------------
#define TWON_PROTOCOLMAJOR 1
#define TWON_PROTOCOLMINOR 6

// ---- container types -----------------------------------------------------------
#define TWON_ARRAY       3
#define TWON_ENUMERATION 4
#define TWON_ONEVALUE    5
#define TWON_RANGE       6
#define TWON_ICONID      962
#define TWON_DSMID       461
#define TWON_DSMCODEID   63
#define TWON_DONTCARE8   0xff
#define TWON_DONTCARE16  0xffff
#define TWON_DONTCARE32  0xffffffff

// ---- item types ------------------------------------------------------------------
#define TWTY_INT8   0x0000
#define TWTY_INT16  0x0001
#define TWTY_INT32  0x0002
#define TWTY_UINT8  0x0003
#define TWTY_UINT16 0x0004
#define TWTY_UINT32 0x0005
#define TWTY_BOOL   0x0006
#define TWTY_FIX32  0x0007
#define TWTY_FRAME  0x0008
#define TWTY_STR32  0x0009
#define TWTY_STR64  0x000a
#define TWTY_STR128 0x000b
#define TWTY_STR255 0x000c

// ---- memory flags ----------------------------------------------------------------
#define TWMF_APPOWNS 0x1
#define TWMF_DSMOWNS 0x2
#define TWMF_DSOWNS  0x4
#define TWMF_POINTER 0x8
#define TWMF_HANDLE  0x10

// ---- capability values -------------------------------------------------------------
#define TWPA_RGB  0
#define TWPA_GRAY 1
#define TWPA_CMY  2

#define TWBO_LSBFIRST 0
#define TWBO_MSBFIRST 1

#define TWCP_NONE     0
#define TWCP_PACKBITS 1
#define TWCP_GROUP31D 2
#define TWCP_GROUP31DEOL 3
#define TWCP_GROUP32D 4
#define TWCP_GROUP4   5
#define TWCP_JPEG     6
#define TWCP_LZW      7

#define TWFF_TIFF 0
#define TWFF_PICT 1
#define TWFF_BMP  2
#define TWFF_XBM  3
#define TWFF_JFIF 4

#define TWFT_RED    0
#define TWFT_GREEN  1
#define TWFT_BLUE   2
#define TWFT_NONE   3
#define TWFT_WHITE  4
#define TWFT_CYAN   5
#define TWFT_MAGENTA 6
#define TWFT_YELLOW 7
#define TWFT_BLACK  8

#define TWLP_REFLECTIVE   0
#define TWLP_TRANSMISSIVE 1

#define TWLS_RED   0
#define TWLS_GREEN 1
#define TWLS_BLUE  2
#define TWLS_NONE  3
#define TWLS_WHITE 4
#define TWLS_UV    5
#define TWLS_IR    6

#define TWOR_ROT0      0
#define TWOR_ROT90     1
#define TWOR_ROT180    2
#define TWOR_ROT270    3
#define TWOR_PORTRAIT  TWOR_ROT0
#define TWOR_LANDSCAPE TWOR_ROT270

#define TWPC_CHUNKY 0
#define TWPC_PLANAR 1

#define TWPF_CHOCOLATE 0
#define TWPF_VANILLA   1

#define TWPT_BW      0
#define TWPT_GRAY    1
#define TWPT_RGB     2
#define TWPT_PALETTE 3
#define TWPT_CMY     4
#define TWPT_CMYK    5
#define TWPT_YUV     6
#define TWPT_YUVK    7
#define TWPT_CIEXYZ  8

#define TWSS_NONE        0
#define TWSS_A4LETTER    1
#define TWSS_B5LETTER    2
#define TWSS_USLETTER    3
#define TWSS_USLEGAL     4
#define TWSS_A5          5
#define TWSS_B4          6
#define TWSS_B6          7
#define TWSS_USLEDGER    9
#define TWSS_USEXECUTIVE 10
#define TWSS_A3          11
#define TWSS_B3          12
#define TWSS_A6          13
#define TWSS_C4          14
#define TWSS_C5          15
#define TWSS_C6          16

#define TWSX_NATIVE 0
#define TWSX_FILE   1
#define TWSX_MEMORY 2

#define TWUN_INCHES      0
#define TWUN_CENTIMETERS 1
#define TWUN_PICAS       2
#define TWUN_POINTS      3
#define TWUN_TWIPS       4
#define TWUN_PIXELS      5

#define TWBR_THRESHOLD    0
#define TWBR_HALFTONE     1
#define TWBR_CUSTHALFTONE 2
#define TWBR_DIFFUSION    3

// ---- countries and languages (the few a source reports) -------------------------
#define TWCY_USA        1
#define TWCY_GERMANY    49
#define TWLG_DAN        0
#define TWLG_ENG        2
#define TWLG_ENGLISH    2
#define TWLG_GER        6
#define TWLG_USA        13

// ---- data groups -------------------------------------------------------------------
#define DG_CONTROL 0x0001L
#define DG_IMAGE   0x0002L
#define DG_AUDIO   0x0004L

// ---- data argument types -----------------------------------------------------------
#define DAT_NULL         0x0000
#define DAT_CUSTOMBASE   0x8000
#define DAT_CAPABILITY   0x0001
#define DAT_EVENT        0x0002
#define DAT_IDENTITY     0x0003
#define DAT_PARENT       0x0004
#define DAT_PENDINGXFERS 0x0005
#define DAT_SETUPMEMXFER 0x0006
#define DAT_SETUPFILEXFER 0x0007
#define DAT_STATUS       0x0008
#define DAT_USERINTERFACE 0x0009
#define DAT_XFERGROUP    0x000a
#define DAT_TWUNKIDENTITY 0x000b
#define DAT_CUSTOMDSDATA 0x000c

#define DAT_IMAGEINFO       0x0101
#define DAT_IMAGELAYOUT     0x0102
#define DAT_IMAGEMEMXFER    0x0103
#define DAT_IMAGENATIVEXFER 0x0104
#define DAT_IMAGEFILEXFER   0x0105
#define DAT_CIECOLOR        0x0106
#define DAT_GRAYRESPONSE    0x0107
#define DAT_RGBRESPONSE     0x0108
#define DAT_JPEGCOMPRESSION 0x0109
#define DAT_PALETTE8        0x010a

// ---- messages -------------------------------------------------------------------------
#define MSG_NULL         0x0000
#define MSG_CUSTOMBASE   0x8000
#define MSG_GET          0x0001
#define MSG_GETCURRENT   0x0002
#define MSG_GETDEFAULT   0x0003
#define MSG_GETFIRST     0x0004
#define MSG_GETNEXT      0x0005
#define MSG_SET          0x0006
#define MSG_RESET        0x0007
#define MSG_QUERYSUPPORT 0x0008

#define MSG_XFERREADY    0x0101
#define MSG_CLOSEDSREQ   0x0102
#define MSG_CLOSEDSOK    0x0103

#define MSG_CHECKSTATUS  0x0201

#define MSG_OPENDSM      0x0301
#define MSG_CLOSEDSM     0x0302

#define MSG_OPENDS       0x0401
#define MSG_CLOSEDS      0x0402
#define MSG_USERSELECT   0x0403

#define MSG_DISABLEDS    0x0501
#define MSG_ENABLEDS     0x0502
#define MSG_ENABLEDSUIONLY 0x0503

#define MSG_PROCESSEVENT 0x0601

#define MSG_ENDXFER      0x0701
#define MSG_STOPFEEDER   0x0702

// ---- capabilities -----------------------------------------------------------------------
#define CAP_CUSTOMBASE   0x8000
#define CAP_XFERCOUNT    0x0001
#define ICAP_COMPRESSION 0x0100
#define ICAP_PIXELTYPE   0x0101
#define ICAP_UNITS       0x0102
#define ICAP_XFERMECH    0x0103

#define CAP_AUTHOR        0x1000
#define CAP_CAPTION       0x1001
#define CAP_FEEDERENABLED 0x1002
#define CAP_FEEDERLOADED  0x1003
#define CAP_TIMEDATE      0x1004
#define CAP_SUPPORTEDCAPS 0x1005
#define CAP_EXTENDEDCAPS  0x1006
#define CAP_AUTOFEED      0x1007
#define CAP_CLEARPAGE     0x1008
#define CAP_FEEDPAGE      0x1009
#define CAP_REWINDPAGE    0x100a
#define CAP_INDICATORS    0x100b
#define CAP_SUPPORTEDCAPSEXT 0x100c
#define CAP_PAPERDETECTABLE 0x100d
#define CAP_UICONTROLLABLE  0x100e

#define ICAP_AUTOBRIGHT        0x1100
#define ICAP_BRIGHTNESS        0x1101
#define ICAP_CONTRAST          0x1103
#define ICAP_CUSTHALFTONE      0x1104
#define ICAP_EXPOSURETIME      0x1105
#define ICAP_FILTER            0x1106
#define ICAP_FLASHUSED         0x1107
#define ICAP_GAMMA             0x1108
#define ICAP_HALFTONES         0x1109
#define ICAP_HIGHLIGHT         0x110a
#define ICAP_IMAGEFILEFORMAT   0x110c
#define ICAP_LAMPSTATE         0x110d
#define ICAP_LIGHTSOURCE       0x110e
#define ICAP_ORIENTATION       0x1110
#define ICAP_PHYSICALWIDTH     0x1111
#define ICAP_PHYSICALHEIGHT    0x1112
#define ICAP_SHADOW            0x1113
#define ICAP_FRAMES            0x1114
#define ICAP_XNATIVERESOLUTION 0x1116
#define ICAP_YNATIVERESOLUTION 0x1117
#define ICAP_XRESOLUTION       0x1118
#define ICAP_YRESOLUTION       0x1119
#define ICAP_MAXFRAMES         0x111a
#define ICAP_TILES             0x111b
#define ICAP_BITORDER          0x111c
#define ICAP_CCITTKFACTOR      0x111d
#define ICAP_LIGHTPATH         0x111e
#define ICAP_PIXELFLAVOR       0x111f
#define ICAP_PLANARCHUNKY      0x1120
#define ICAP_ROTATION          0x1121
#define ICAP_SUPPORTEDSIZES    0x1122
#define ICAP_THRESHOLD         0x1123
#define ICAP_XSCALING          0x1124
#define ICAP_YSCALING          0x1125
#define ICAP_BITORDERCODES     0x1126
#define ICAP_PIXELFLAVORCODES  0x1127
#define ICAP_JPEGPIXELTYPE     0x1128
#define ICAP_TIMEFILL          0x112a
#define ICAP_BITDEPTH          0x112b
#define ICAP_BITDEPTHREDUCTION 0x112c

// ---- return codes --------------------------------------------------------------------------
#define TWRC_CUSTOMBASE       0x8000
#define TWRC_SUCCESS          0
#define TWRC_FAILURE          1
#define TWRC_CHECKSTATUS      2
#define TWRC_CANCEL           3
#define TWRC_DSEVENT          4
#define TWRC_NOTDSEVENT       5
#define TWRC_XFERDONE         6
#define TWRC_ENDOFLIST        7
#define TWRC_INFONOTSUPPORTED 8
#define TWRC_DATANOTAVAILABLE 9

// ---- condition codes -------------------------------------------------------------------------
#define TWCC_CUSTOMBASE     0x8000
#define TWCC_SUCCESS        0
#define TWCC_BUMMER         1
#define TWCC_LOWMEMORY      2
#define TWCC_NODS           3
#define TWCC_MAXCONNECTIONS 4
#define TWCC_OPERATIONERROR 5
#define TWCC_BADCAP         6
#define TWCC_BADPROTOCOL    9
#define TWCC_BADVALUE       10
#define TWCC_SEQERROR       11
#define TWCC_BADDEST        12
#define TWCC_CAPUNSUPPORTED 13
#define TWCC_CAPBADOPERATION 14
#define TWCC_CAPSEQERROR    15
