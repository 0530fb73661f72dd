// CImageInfo: the acquisition job of a data-source instance. It turns the
// negotiated "FINAL" scan parameters into device settings, starts the scan
// through the device binding, reads the image into the image store, does
// what the device does not do itself (reorders colour lines or planes,
// makes the 8-bit palette image from 24-bit colour, rotates and mirrors) and
// delivers the result by one of the three TWAIN transfers: a packed DIB in
// global memory (native), strips into the application's buffers (memory) or
// a BMP file (file).
//
// When the engine has nothing to do to the image (work flags 0) the native
// and the memory transfer read the device straight into the DIB's bits or
// the application's buffer; everything else goes through the store.
//
// The scan parameter set's views (pixels, rotated) are modes of the set;
// every operation of the job switches them to what it needs itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "except/zexception.h"

class CDIBUtil;
class CEngineProgressDlg;
class CErrorLog;
class CImageInfo;
class CImageStore;
class CScanParameters;
class ScannerDS;

class CZImageInfoException : public CZException {
  DECLARE_DYNAMIC(CZImageInfoException)
 public:
  enum : DWORD {
    EX_IMAGE_FILE = 256,             // an image-store exception was caught
    EX_SCANNER = 512,                // a binding exception, or a device read of 0 bytes
    EX_NO_IMAGE_FILE_NAME = 768,     // no image file name could be made
    EX_NO_INTERLEAVE = 1024,         // (named only)
    EX_NO_INTEGRAL_LINE_READ = 1280, // a read of no whole number of lines
    EX_NO_IMAGE_FILE = 1536,         // the image file to load is not there
  };
  CZImageInfoException(CImageInfo* owner, DWORD code, CulpritId culprit);
  ~CZImageInfoException() override;
  const char* GetErrorName() const override;
  // The owning job's log; none without an owner.
  ILogSink* GetLog() const override;
  // "   CImageInfo."
  void LogDetails() override;
};

class CImageInfo {
 public:
  // Work flags: engine work after the scan.
  enum : WORD { kReorder = 1, kTransform = 2, kPalette = 4 };
  // Transfer modes.
  enum : WORD { kModeFile = 0, kModeMemory = 1, kModeNative = 2 };
  // Device interleave bits.
  enum : DWORD {
    kPixel = 1, kLine = 2, kPlane = 4, kSwappedRB = 8, kBottomUp = 0x10, kPlaneBackward = 0x20,
    kPadded = 0x80
  };
  // The largest image a native transfer hands out.
  static constexpr DWORD kMaxNativeBytes = 0xFF0000;

  // The image store is made with the log; a failure there becomes
  // EX_MEMORY with culprit "Loc_2_3".
  explicit CImageInfo(CErrorLog* log);
  // Deletes the store, a read buffer of its own and the job's image file.
  ~CImageInfo();
  CImageInfo(const CImageInfo&) = delete;
  CImageInfo& operator=(const CImageInfo&) = delete;

  void SetDriver(ScannerDS* binding) { m_pDriver = binding; }
  ScannerDS* GetDriver() const { return m_pDriver; }
  void SetScanParameters(CScanParameters* parameters) { m_pParameters = parameters; }
  CScanParameters* GetScanParameters() const { return m_pParameters; }
  // The scan progress dialog: set by whoever starts the scan, not owned.
  void SetProgressDialog(CEngineProgressDlg* dialog) { m_pScanProgress = dialog; }
  CEngineProgressDlg* GetProgressDialog() const { return m_pScanProgress; }
  // Modes 1 and 2 forget an output file name a file transfer left: it is
  // the file transfer's alone.
  void SetTransferMode(WORD mode);
  WORD GetTransferMode() const { return m_wTransferMode; }
  // The file the file transfer produces (empty: the job's image file).
  void SetFileName(const std::string& name, WORD mode);
  const std::string& GetOutputFileName() const { return m_strOutputFileName; }
  // The temporary directory, with its trailing backslash.
  void SetDirectory(const std::string& directory) { m_strDirectory = directory; }
  const std::string& GetDirectory() const { return m_strDirectory; }
  // 0 reduce colours, 1 ordered dither; back to 0 after each scan.
  void SetPaletteMethod(WORD method) { m_wPaletteMethod = method; }
  WORD GetPaletteMethod() const { return m_wPaletteMethod; }
  // Set when the device changed the resolution at the start of the scan.
  WORD GetResolutionChanged() const { return m_bResolutionChanged; }
  WORD GetWorkFlags() const { return m_wWorkFlags; }
  DWORD GetDeviceInterleave() const { return m_dwDeviceInterleave; }
  // The job's image file, directory included (empty before the first scan).
  std::string GetImageFilePath() const;
  CImageStore* GetImageStore() const { return m_pStore; }

  // Pushes the settings to the device and starts the scan: TRUE, or an
  // exception. The parameter set keeps the frame the application set; the
  // frame the device scans (its pixel grid, the job's line alignment) is the
  // job's own, below.
  BOOL StartScan();
  // The image of the last start, in pixels: in the orientation of the
  // delivered image (rotated view) or in the device's.
  LONG GetImageWidth(bool rotatedView);
  LONG GetImageHeight(bool rotatedView);
  // The scan into the store with the engine's work; TRUE or an exception.
  // It is also the file transfer.
  BOOL FileTransfer();
  // The packed DIB of the image, owned by the caller from now on.
  HGLOBAL NativeTransfer();
  // One strip of whole rows, top row first, colour red first, into the
  // application's buffer: the bytes placed there.
  DWORD MemoryTransfer(void* buffer, DWORD size);
  // A packed DIB of the job's image file; 0 when there is none on disk.
  HGLOBAL LoadImageFile();

  // One read of min(pass remainder, chunk) bytes into the read buffer.
  DWORD ReadChunk();
  // The scan parameters' rotation as a TransformCode rotation (1, 2, 4; 0).
  WORD GetRotationCode();
  // The DIB row bytes of the delivered image, and the bytes of the image.
  DWORD GetRowBytes();
  DWORD GetImageBytes();
  void ApplyEnginePalette();
  void ApplyEngineTransform();
  CZImageInfoException* MakeException(DWORD code, UINT culpritId);

  // What the exception family asks of its owner.
  ILogSink* GetExceptionLog() const;

 private:
  struct Guard;
  // The frame of StartScan and FileTransfer: every exception of the family
  // is mapped to a CZImageInfoException (culprit "Loc_2_1") after the
  // clean-up; the binding's last condition code survives the clean-up.
  template <class Body>
  void MapScanExceptions(bool start, Body body);
  // The frame of the native and the memory transfer.
  template <class Body>
  auto MapTransferExceptions(Body body) -> decltype(body());
  void CleanUpStart();
  void CleanUpScan();
  void CleanUpTransfer();
  [[noreturn]] void Throw(DWORD code);

  // The views the job reads the set in.
  void Views(WORD rotated, WORD pixels);
  // The output file name as the current transfer sees it.
  const std::string& OutputName() const;
  // Colour lines or planes that the engine puts together.
  bool Planar() const;
  // Lines padded to 4 bytes: marked so, or rows in BMP order.
  bool PaddedLines() const;
  // Steps of StartScan, in their order: what the last image left is
  // forgotten; the device gets the progress object, the feeder and the
  // resolution; the frame is aligned; the colour mode, then the transform
  // (the rotation asked is answered) are chosen; the window is sent and the
  // scan started; what the device settled on and its interleave are taken;
  // the sizes are computed and the scanned frame noted.
  void ForgetLastImage();
  void SendFeederAndResolution();
  void AlignFrame();
  void ChooseColorMode();
  void ChooseTransform();
  void SendWindowAndStart();
  void TakeDeviceFrame();
  void TakeInterleave();
  void ComputeSizes();
  void NoteScannedFrame();
  // Steps of FileTransfer, in their order: the store's file is opened and
  // told the image; the reads are sized and the read buffer made (the
  // answer: the store shows its own progress); the image is read into the
  // store; the store's image is finished by the engine's work.
  void OpenStoreFile();
  void DescribeImageToStore();
  bool PrepareStoreReads();
  void ReadIntoStore(bool storeProgress);
  void FinishStoredImage();
  // How a scan into the store reads the device: the size of one read (whole
  // lines, of one colour for colour lines and planes), the line unit it is
  // cut to, whether the image does not fit into one read, and whether the
  // store shows its own progress. The memory and native transfers of colour
  // lines read in the same sizes.
  struct StoreReads {
    DWORD chunk = 0;
    DWORD unit = 0;
    bool partial = false;
    bool storeProgress = false;
  };
  StoreReads PlanStoreReads();
  // The next pass of the scan progress and one read that must bring whole
  // lines of `unit` bytes, and more than none.
  void ReadWholeLines(DWORD unit);
  // Reads `total` bytes into the read buffer, as many reads as the device
  // takes; a read of 0 bytes before the end fails.
  void ReadStraight(DWORD total);
  void AllocateReadBuffer(DWORD size);
  void FreeReadBuffer();
  void DeleteOwnProgress();
  void CloseStoreQuietly();
  void StopScanQuietly();
  void DeleteFileQuietly(const std::string& path);
  // A fresh name in the directory for the job's next image file.
  std::string FreshTempName();
  // Replaces the job's image file by `target` (a fresh file of the job).
  void ReplaceImageFile(const std::string& target);
  // Notes a file the current scan makes: on failure it goes again.
  void Created(const std::string& path);
  // Direct paths. The DIB of the delivered image (size, resolution) that
  // they fill, and its handle handed over to the caller.
  CDIBUtil& NewDeliveredDIB(WORD bitsPerPixel);
  HGLOBAL HandOverDIB();
  HGLOBAL BuildDIBDirectly();
  DWORD ReadStripDirectly(void* buffer, DWORD size);
  DWORD ReadStripFromStore(void* buffer, DWORD size);
  // One-pass colour lines put together into the application's rows without
  // the store: read in the passes the scan into the store would read, held
  // in the read buffer until the strips have taken them.
  DWORD ReadStripOfLines(void* buffer, DWORD size);
  HGLOBAL BuildDIBOfLines();
  // The read buffer and the pass count for a scan of colour lines; the
  // next row of three lines (read in the next pass when none is held).
  void BeginLinePasses();
  const BYTE* NextLineRow();
  void ReadLinePass();
  // The scan progress dialog's passes (when there is a dialog).
  void ScanPassCount(DWORD passes);
  void ScanNextPass();

  CScanParameters* m_pParameters = nullptr;
  CImageStore* m_pStore = nullptr;
  CDIBUtil* m_pDIB = nullptr;
  HGLOBAL m_hDIB = nullptr;
  WORD m_wBitsPerPixel = 24;
  WORD m_wSamplesPerPixel = 3;
  std::string m_strImageFileName;
  std::string m_strDirectory;
  WORD m_wColorMode = 2;
  WORD m_wDeviceRotation = 0;
  WORD m_wDeviceMirror = 0;
  WORD m_wWorkFlags = 0;
  WORD m_wTransferMode = kModeFile;
  std::string m_strOutputFileName;
  // Files the current scan into the store has made.
  std::vector<std::string> m_created;
  DWORD m_dwDepthBits = 0x01000000;
  WORD m_wPaletteMethod = 0;
  WORD m_bDeviceDepth = 0;
  DWORD m_dwDeviceImageBytes = 0;
  DWORD m_dwLastRead = 0;
  DWORD m_dwChunkSize = 0;
  DWORD m_dwPassRemainder = 0;
  DWORD m_dwDeviceLineBytes = 0;
  DWORD m_dwPlaneLineBytes = 0;
  DWORD m_dwRotatedRowBytes = 0;
  DWORD m_dwExactLineBytes = 0;
  DWORD m_dwRowBytes = 0;
  DWORD m_dwDIBImageBytes = 0;
  // The scanned frame in pixels, device orientation.
  LONG m_lScanWidth = 0;
  LONG m_lScanHeight = 0;
  // The image as the device sends it: width and lines.
  DWORD m_dwDeviceWidth = 0;
  DWORD m_dwDeviceHeight = 0;
  CEngineProgressDlg* m_pScanProgress = nullptr;
  CEngineProgressDlg* m_pOwnProgress = nullptr;
  DWORD m_dwDeviceInterleave = 0;
  DWORD m_dwInterleave = 0;
  WORD m_bMemoryStarted = 0;
  DWORD m_dwBytesDelivered = 0;
  // Rows of colour lines read and not yet delivered: where they start in
  // the read buffer and their bytes; the rows a memory transfer delivered.
  DWORD m_dwHeldAt = 0;
  DWORD m_dwHeldBytes = 0;
  DWORD m_dwRowsDelivered = 0;
  // The size of the finished image the memory transfer reads from the store.
  DWORD m_dwStoreImageBytes = 0;
  WORD m_bResolutionChanged = 0;
  CErrorLog* m_pLog = nullptr;
  void* m_pReadBuffer = nullptr;
  HGLOBAL m_hReadBuffer = nullptr;
  ScannerDS* m_pDriver = nullptr;
};
