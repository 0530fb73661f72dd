// CImageStore keeps one image as an uncompressed bottom-up BMP file on disk
// and moves its rows through a row buffer in memory: the whole image never
// has to fit in memory. A scan appends the device's data chunk by chunk in
// whatever interleave the device delivers; the image is read back as rows,
// as a packed DIB in global memory, or converted into another image.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image_log.h"

class CEngineProgressDlg;
class CErrorLog;

// One global memory block of the store: movable, locked while the store
// holds it (data points into it).
struct ImageBlock {
  HGLOBAL handle = nullptr;
  uint8_t* data = nullptr;
  uint32_t size = 0;
};

// The open image file: positioned block transfers on a Win32 file handle.
class CImageFile {
 public:
  // Creates (emptying an existing file) or opens an existing file, for
  // binary reading and writing. A failed open leaves the object failed.
  CImageFile(const char* name, bool create);
  ~CImageFile();
  CImageFile(const CImageFile&) = delete;
  CImageFile& operator=(const CImageFile&) = delete;

  bool Failed() const { return m_hFile == INVALID_HANDLE_VALUE || m_bFailed; }
  bool Seek(uint32_t offset);
  uint32_t Read(void* buffer, uint32_t count);
  uint32_t Write(const void* buffer, uint32_t count);
  // The file's size in bytes, 0 when unknown.
  uint64_t Size() const;
  // The file position, as the store last set it (-1 after a failed seek).
  int64_t Tell() const { return m_nPos; }

 private:
  HANDLE m_hFile;
  bool m_bFailed = false;
  int64_t m_nPos = 0;
};

class CImageStore {
 public:
  enum : uint16_t { ModeWrite = 0, ModeRead = 1, ModeReading = 2, ModeClosed = 3 };
  // The row buffer's size, initially and at least.
  static constexpr uint32_t kMinBufferSize = 0x20000;
  // Single writes go to the file in pieces of at most this many bytes.
  static constexpr uint32_t kWritePiece = 0x80000;
  // The largest packed DIB that GetDIB and the memory conversions build.
  static constexpr uint32_t kMaxDIB = 0xFF0000;

  explicit CImageStore(CErrorLog* log);
  ~CImageStore();
  CImageStore(const CImageStore&) = delete;
  CImageStore& operator=(const CImageStore&) = delete;

  // Writing, in this order.
  BOOL OpenWrite(const char* name);
  // OpenWrite on a fresh temporary name in directory (which ends in a
  // backslash), chosen by the engine's temporary-file naming; the full
  // name is then GetFileName().
  BOOL OpenWriteTemp(const char* directory);
  void SetResolution(uint16_t xDpi, uint16_t yDpi);
  void SetColorReduction(uint16_t on, uint16_t method);
  void SetColorInterleave(uint16_t samples, uint16_t interleave);
  void SetSize(int32_t width, int32_t length, uint16_t bitsPerPixel);
  BOOL ReserveFileSpace();
  BOOL Append(const void* data, uint32_t count);

  // Reading.
  BOOL OpenRead(const char* name);
  void SetRotation(uint16_t code);
  void SetMirror(uint16_t code);
  HGLOBAL GetDIB();
  uint32_t GetBytes(uint32_t max, void* buffer);
  uint32_t GetPalette(HGLOBAL* palette);
  BOOL Close();

  // Settings.
  void SetProgressMode(uint16_t mode);
  void SetProgressDialog(CEngineProgressDlg* dialog);
  CEngineProgressDlg* GetProgressDialog() const { return m_pProgress; }
  void SetProgressCaption(const char* text, BOOL force);
  void SetUseMemory(uint16_t flag);
  void SetLog(CErrorLog* log);

  // Dithering and colour reduction of a stored 24-bit image into an 8-bit
  // palette image: a new BMP file, or a packed DIB owned by the caller.
  BOOL DitherToFile(const char* name, uint16_t method);
  HGLOBAL DitherToMemory(uint16_t method);

  // Copy, crop and transforms: the stored image byte for byte into a new
  // file, a rectangle of it into a new file, or the image rotated and
  // mirrored as the transform field says, into a new file or a packed DIB
  // owned by the caller. Crop rectangles: columns left .. right - 1, rows
  // top .. bottom - 1 counted from the top of the image.
  BOOL TransformToFile(const char* name);
  HGLOBAL TransformToMemory();
  BOOL CopyToFile(const char* name);
  BOOL CropToFile(const char* name, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
  BOOL CropTransformToFile(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                           const char* name);
  HGLOBAL CropTransformToMemory(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
  HGLOBAL GetCroppedDIB(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
  // The file that crops pass through on their way to a transform.
  static const char* CropTempName();

  // The workers of the transforms, one per transform code and target. The
  // file workers go through a second store in bands that the free memory
  // sizes; the memory workers build the whole DIB at once.
  BOOL Rotate90ToFile(const char* name);
  BOOL Rotate180ToFile(const char* name);
  BOOL Rotate270ToFile(const char* name);
  BOOL MirrorToFile(const char* name);
  BOOL Mirror90ToFile(const char* name);
  BOOL Mirror180ToFile(const char* name);
  BOOL Mirror270ToFile(const char* name);
  HGLOBAL Rotate90ToMemory();
  HGLOBAL Rotate180ToMemory();
  HGLOBAL Rotate270ToMemory();
  HGLOBAL MirrorToMemory();
  HGLOBAL Mirror90ToMemory();
  HGLOBAL Mirror180ToMemory();
  HGLOBAL Mirror270ToMemory();

  // What the store holds.
  uint16_t GetMode() const { return m_wMode; }
  uint32_t GetXResolution() const { return m_dwXRes; }
  uint32_t GetYResolution() const { return m_dwYRes; }
  uint32_t GetWidth() const { return m_dwWidth; }
  uint32_t GetLength() const { return m_dwLength; }
  uint32_t GetLineSize() const { return m_dwLineSize; }
  uint16_t GetBitsPerPixel() const { return m_wBitsPerPixel; }
  uint16_t GetSamplesPerPixel() const { return m_wSamplesPerPixel; }
  uint16_t GetInterleave() const { return m_wInterleave; }
  uint16_t GetTransform() const { return m_wTransform; }
  uint32_t GetBegin() const { return m_dwBegin; }
  uint32_t GetEnd() const { return m_dwEnd; }
  uint32_t GetPosition() const { return m_dwPosition; }
  uint32_t GetWriteBytes() const { return m_dwWriteBytes; }
  uint32_t GetBufferSize() const { return m_dwBufferSize; }
  uint16_t GetUseMemory() const { return m_bUseMemory; }
  uint16_t GetColorReduction() const { return m_bColorReduction; }
  uint16_t GetProgressMode() const { return m_wProgressMode; }
  BOOL GetLargeImage() const { return m_bLargeImage; }
  const std::string& GetFileName() const { return m_strFileName; }
  const std::string& GetCaption() const { return m_strCaption; }
  ImageLog* GetImageLog() const { return m_pLog; }

  // Services of the store for its conversions.
  void CheckMode(uint16_t mode);
  void CheckFile(CImageFile*& file);
  CZImageException* MakeException(uint32_t code);
  // MakeException, log, throw.
  [[noreturn]] void Raise(uint32_t code);
  void SeekRead(uint32_t offset);
  void SeekWrite(uint32_t offset);
  void ReadBytes(void* buffer, uint32_t count);
  void WriteBytes(const void* buffer, uint32_t count);
  ImageBlock AllocateBlock(uint32_t size);
  void ReallocateBlock(ImageBlock& block, uint32_t size);
  static void FreeBlock(ImageBlock& block);
  // Hands the block out: unlocked, forgotten by the block record.
  static HGLOBAL ReleaseBlock(ImageBlock& block);
  void GrowBuffer(uint32_t size, CImageStore* second = nullptr);
  void ResetBuffer();
  // The row buffer (and its size field) set to `size` bytes, whatever the
  // use-memory flag, but never below MinimumBufferSize(): for operations
  // that want the whole image in the buffer.
  void ResizeBuffer(uint32_t size);
  // The smallest row buffer the store works with: kMinBufferSize and at
  // least three rows of the image.
  uint32_t MinimumBufferSize() const;
  uint8_t* RowBuffer() const { return m_buffer.data; }
  void BeginProgress(const char* caption, uint32_t range);
  void BeginProgressId(unsigned textId, uint32_t range);
  void UpdateProgress(uint32_t value);
  void EndProgress();
  // The progress dialog's title while a long operation reads or writes.
  void ShowWorkCaption(bool reading);
  void RestoreCaption();
  void WriteHeader();
  void BuildFileHeader(uint8_t* header);
  void BuildInfoHeader(uint8_t* header);
  void BuildColorTable(uint8_t* table);
  void DumpImage();
  void DumpInfo();
  // True when name is the store's own open file (under any spelling).
  bool IsOwnFile(const char* name) const;

  // The helpers of the rotation workers. ReadColumnBand reads rows of the
  // source into the row buffer, starting at file row firstRow: with a strip
  // width, the strip of each row that starts at the first column, one after
  // the other; without one (0), whole rows in one read. It answers the
  // distance between two rows in the buffer. PutBand appends a band of
  // gathered columns to the output store and steps the progress display.
  // ReverseRow writes a row with its pixels in reverse order (destination
  // and source may be the same row), the padding bytes zero.
  uint32_t ReadColumnBand(uint32_t first, uint32_t firstRow, uint32_t rows, uint32_t strip);
  void PutBand(CImageStore* out, uint8_t* band, uint32_t bytes, uint32_t lastColumn);
  void ReverseRow(uint8_t* destination, const uint8_t* source);

  // The colour-reduction kernels (rows of width 3-byte pixels into indices).
  void QuantizeRow(uint8_t* dst, const uint8_t* src, uint16_t method, uint32_t rowIndex);
  void QuantizeRowSwapped(uint8_t* dst, const uint8_t* src, uint16_t method, uint32_t rowIndex);
  void QuantizeRows(uint8_t* dst, const uint8_t* src, uint32_t rows, uint32_t dstStride,
                    uint32_t srcStride, uint16_t method, uint32_t firstRow);
  void QuantizeBufferRows(uint8_t* dst, uint32_t rows, uint32_t dstStride, uint16_t method,
                          uint32_t firstRow);

  // Append's converters; each fills the row buffer for one block.
  uint32_t ConvertChunky(const uint8_t* data, uint32_t count);
  uint32_t ConvertChunkySwapped(const uint8_t* data, uint32_t count);
  void ConvertLineInterleaved(const uint8_t* data, uint32_t count);
  void ConvertPlanesForward(const uint8_t* data, uint32_t count);
  void ConvertPlanesBackward(const uint8_t* data, uint32_t count);
  void CopyPlaneRows(uint8_t* dst, const uint8_t*& src, uint32_t rows, uint32_t planeRowSize);
  BOOL AppendFileRows(const uint8_t* data, uint32_t count);

 private:
  // How Append reads the current image's input.
  enum class Layout { Chunky, ChunkySwapped, Lines, PlanesForward, PlanesBackward, FileRows, Bad };
  struct InputShape {
    Layout layout;
    uint32_t rowSize;   // r: one input row of the image
    uint32_t unit;      // the smallest piece converted on its own
    uint64_t total;     // input bytes of the whole image
  };
  InputShape Shape() const;
  bool Reducing() const;
  void ProcessBlocks(const InputShape& shape, const uint8_t* data, uint32_t count);
  void ConvertPlanes(const uint8_t* data, uint32_t count, int first, int step);
  uint32_t ConvertChunkyRows(const uint8_t* data, uint32_t count, bool swapped);
  bool TakeIntoCarry(const uint8_t*& data, uint32_t& count, uint32_t unit);
  void KeepInCarry(const uint8_t* data, uint32_t count, uint32_t unit);
  void DropFile();
  // The file of OpenWrite and OpenRead on a closed store (one still open
  // for reading is closed first); *opened from the moment a file may exist.
  void OpenFile(const char* name, bool write, bool* opened);
  // The common start of both dither operations, and their buffer sizing.
  void BeginDither();
  void GrowForDither(uint32_t pixelBytes);
  // Reads the image's 24-bit rows from the read position in chunks of whole
  // rows, as the buffer holds them, and quantizes each chunk's rows (of
  // outLine bytes) to place(rows done so far); delivered(rows at, rows)
  // follows each chunk.
  template <class Place, class Delivered>
  void QuantizeChunks(uint16_t method, uint32_t outLine, Place place, Delivered delivered);
  void ZeroPadding(uint8_t* row, uint32_t used);
  void EnsureBuffer(uint32_t size);
  void ResetAppendState();
  void CloseAndRemove();
  void ReadHeader(uint64_t fileSize);
  void DeleteOwnDialog();
  // The transform dispatch and the shared bodies of the workers.
  template <class Run>
  auto RunTransform(bool memory, Run run) -> decltype(run((const void*)nullptr));
  BOOL QuarterTurnToFile(const char* name, uint16_t code);
  BOOL RowTransformToFile(const char* name, uint16_t code);
  void TurnRows(uint8_t* rows, uint32_t count, uint16_t code);
  HGLOBAL QuarterTurnToMemory(uint16_t code);
  HGLOBAL RowTransformToMemory(uint16_t code);
  void NewOutputStore(CImageStore*& out, const char* name, uint16_t code, uint16_t interleave,
                      uint32_t width, uint32_t length);
  void CopyColorTableTo(CImageStore* out);
  void GrowForTransform(uint64_t share, uint64_t limit, CImageStore* second);
  void RestoreBuffer(uint32_t size);
  template <class Body, class Cleanup>
  auto Guard(bool adopt, Body body, Cleanup cleanup) -> decltype(body());
  template <class Body>
  auto Logged(uint16_t code, Body& body) -> decltype(body());
  template <class Body>
  auto FileWorker(uint16_t code, CImageStore*& out, ImageBlock& band, Body body) -> decltype(body());
  template <class Body>
  auto MemoryWorker(uint16_t code, ImageBlock& block, Body body) -> decltype(body());
  std::string CropTempPath() const;
  template <class Body>
  auto CropTransform(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom, bool memory,
                     Body body) -> decltype(body((CImageStore*)nullptr));
  // Runs a public operation: log failures become EX_LOG, memory failures
  // EX_MEMORY, after cleanup(); the store's own exceptions pass on.
  template <class Body, class Cleanup>
  auto Edge(Body body, Cleanup cleanup) -> decltype(body());
  template <class Body>
  auto Edge(Body body) -> decltype(body()) {
    return Edge(body, [] {});
  }
  // The same for an operation that hands over `block`: a failure also frees
  // it and is logged once more at the edge.
  template <class Body>
  auto BlockEdge(ImageBlock& block, Body body) -> decltype(body());

  uint16_t m_wMode = ModeClosed;
  uint32_t m_dwXRes = 0;
  uint32_t m_dwYRes = 0;
  CImageFile* m_pFile = nullptr;
  ImageBlock m_buffer;
  ImageLog* m_pLog = nullptr;
  CEngineProgressDlg* m_pProgress = nullptr;
  uint16_t m_wProgressMode = 2;
  uint16_t m_bOwnsDialog = 1;
  uint16_t m_bLargeImage = 0;
  uint32_t m_dwWidth = 0;
  uint32_t m_dwLength = 0;
  uint32_t m_dwLineSize = 0;
  uint16_t m_wBitsPerPixel = 1;
  uint16_t m_wSamplesPerPixel = 1;
  uint16_t m_wInterleave = 1;
  int16_t m_nChannel = 0;
  uint16_t m_wBytesPerPixel = 1;
  uint32_t m_dwBegin = 0;
  uint32_t m_dwEnd = 0;
  uint32_t m_dwPosition = 0;
  uint32_t m_dwWriteBytes = 0;
  uint16_t m_wTransform = 0;
  uint16_t m_bUseMemory = 0;
  uint32_t m_dwBufferSize = kMinBufferSize;
  std::string m_strFileName;
  std::string m_strCaption;
  std::string m_strReadingCaption;
  std::string m_strWritingCaption;
  uint16_t m_bColorReduction = 0;
  uint16_t m_wReductionMethod = 0;

 public:
  // Working pointers of the rotation workers; meaningless between operations.
  uint8_t* m_pReadPos = nullptr;
  uint8_t* m_pWritePos = nullptr;

 private:
  // Append takes chunks cut at any byte: the bytes of an input piece (row,
  // colour line, plane row) that a chunk leaves incomplete wait here for
  // the next chunk, and input beyond the image is dropped.
  std::vector<uint8_t> m_carry;
  uint32_t m_dwCarry = 0;
  uint64_t m_qwInputDone = 0;
};
