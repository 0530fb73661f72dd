// The tests' own device module, devtest.dll: a scanner class on the
// framework whose behaviour a test scripts and whose calls a test reads back.
// Tests copy the module into a scratch folder of their own (under any name,
// "devbanu.DLL" for instance, to sit behind a stub), so that its profile and
// its trace are theirs alone.
//
// Script: section "Script" of the module's profile (the module's path with
// the extension "INI"), read when the device object is created. Numbers are
// decimal or 0x-hexadecimal; a missing key keeps the framework's start value.
//   ConstructError = code        m_dwError after construction (FUNC1 then
//                                deletes the object and answers null)
//   Vendor, Product = text       replace the module strings' texts
//   ScannerType = n              m_wScannerType
//   BedSize, MinSize = w,l       1/1200 inch, width in the high word
//   BWDepth, GrayDepth, ColorDepth, InterleaveCaps, TransformCaps = mask
//   Resolution = x,y             the current resolution
//   Window = l,t,r,b             the scan window
//   StdRes, CustRes = x,y x,y .. resolution lists (added in this order)
//   CustRange = xf,yf,xt,yt,xs,ys  AddCustResRange
//   ColorHalftones, BWHalftones, PaperSizes = a|b|c   added and published
//   Pages = a|b                  pages CreatePages adds (test pages)
//   NumPages, ThumbCount = n     GetNumPages, m_wCatalogCount
//   Interleave = mask            what GetColorInterleave answers
//                                (default: m_dwInterleaveCaps)
//   ImageBytes = n               bytes the scan delivers in all; byte k of
//                                the scan is k % 251
//                                Every Read reports (bytes read so far,
//                                ImageBytes) through the engine's progress
//                                callback when the device has one, and a set
//                                abort word of the progress object makes the
//                                next Read fail with code 11 (EX_USER_CANCEL)
//   ReadChunk = n                at most n bytes per Read from the "device"
//   LineBytes = n                Read delivers whole lines of n bytes only
//                                (the framework's partial-line carry)
//   Negotiate = rc,cc            what Negotiate answers and the condition
//                                code it leaves (default: the framework's)
//   TraceYield = 1               GetNumPages traces "yield <n>" after its
//                                own line: the yield flag the engine handed
//                                the device (m_wScsiMode)
//   TraceHost = 1                CreatePages traces "host <hex>" after its
//                                own line: the page host's address
//   Fail.<Op> = code[,from[,n]]  the operation raises a device exception
//                                with the code from its from-th call on
//                                (default 1), for n calls (default: all); Op is one of GetNumPages,
//                                GetColorInterleave, StartScan, GetAvailBytes,
//                                Read, StopScan, CreatePages, Negotiate,
//                                GetThumbImage, GetThumbCount, SetADFPageSize
//   Throw.<Op> = 1               the operation throws an exception that is
//                                not of the program's family
//   PageThrow = 1                every test page operation throws
//   PageMessageResult = n        what a page answers to a window message
//                                (default -1, not handled)
//   Image, ImageLimit, StartWindow, StartResolution, Cancel.Read,
//   TraceSettings                a scan of a scripted picture and the other
//                                scan scripts: devtest_scan.h
//
// Trace: the module appends one line per event to its path with the
// extension "TRC":
//   load | unload                the library attached / freed (FreeLibrary)
//   create <engine name>         FUNC1 asked for a device object
//   destroy                      the device object's destructor
//   <Op> [arguments] [-> result] every device operation, in call order:
//                                GetNumPages, GetColorInterleave, StartScan,
//                                GetAvailBytes, Read <count> -> <delivered>
//                                (or Read <count> cancelled),
//                                StopScan, CreatePages, Negotiate <msg> <cap>,
//                                GetThumbImage <index>, GetThumbCount,
//                                SetADFPageSize <index>
//   fail <Op> <code>             a scripted failure was raised
//   page <name> <operation> ...  a test page's entry operation
#pragma once

// The script's section and the trace file's extension.
#define DEVTEST_SCRIPT_SECTION "Script"
#define DEVTEST_TRACE_EXTENSION "TRC"
