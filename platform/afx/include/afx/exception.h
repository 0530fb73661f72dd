// The exception root. An exception object is created per throw and deleted
// by the frame that handles it through Delete(); an object made with
// auto-delete off (a library's one shared memory exception) survives Delete().
#pragma once

#include "afx/object.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(bool autoDelete = true) : m_bAutoDelete(autoDelete) {}
  ~CException() override = default;

  // Deletes the object unless it is a shared one.
  void Delete();
  bool IsAutoDelete() const { return m_bAutoDelete; }

 protected:
  bool m_bAutoDelete;
};

// Our TRY/CATCH: C++ exceptions carrying a pointer to a CException-derived
// object, the way the class library threw them.
#define TRY try
#define CATCH(cls, e) catch (cls * e)
#define AND_CATCH(cls, e) catch (cls * e)
#define END_CATCH
#define THROW(e) throw e
#define THROW_LAST() throw
