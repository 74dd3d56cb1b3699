#pragma once

#include "platform/storage_permission.h"

namespace quirevo::test {

// A phone's storage permission: granted or not, and what the user answers when asked.
class FakeStoragePermission final : public StoragePermission {
public:
    QCoro::Task<bool> isGranted() override { co_return m_granted; }
    QCoro::Task<bool> request() override {
        ++m_requests;
        m_granted = m_answer;
        co_return m_answer;
    }

    void setGranted(bool granted) { m_granted = granted; }
    void setAnswer(bool answer) { m_answer = answer; }
    int requests() const { return m_requests; }

private:
    bool m_granted = false;
    bool m_answer = false;
    int m_requests = 0;
};

} // namespace quirevo::test
