// The error value of the trading API: an id (0 is success) and a message.
#pragma once

#include <string>

namespace kvi {

class KvError {
  public:
    KvError();
    KvError(int id);
    KvError(int id, const std::string& msg);

    void setErrorId(int id);
    void setErrorMsg(const std::string& msg);

    int errorID() const;
    // Never null; valid while this value lives and is not changed.
    const char* errorMsg() const;

    // Both answer "is there no error?".
    bool isSuccess() const;
    bool operator!() const;
    // Answers "is there an error?", for language bindings that test a value for truth;
    // the opposite sense of isSuccess().
    bool __bool__() const;

  private:
    int m_nErrorID;
    std::string m_strErrorMsg;
};

}  // namespace kvi
