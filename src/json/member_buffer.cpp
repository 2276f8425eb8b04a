#include "json/member_buffer.hpp"

#include "base/thread_scratch.hpp"

namespace qmd::json {

namespace {

struct ThreadMemberBuffer {
  std::vector<ObjectMember> members;
  bool open = false;
};

}  // namespace

MemberBuffer::MemberBuffer() : members_(&own_) {
  ThreadMemberBuffer& thread = thread_scratch<ThreadMemberBuffer>();
  if (thread.open) return;
  thread.open = true;
  thread.members.clear();
  members_ = &thread.members;
  borrowed_ = true;
}

MemberBuffer::~MemberBuffer() {
  if (!borrowed_) return;
  // A builder left by an exception leaves its members behind; the next one starts empty.
  members_->clear();
  thread_scratch<ThreadMemberBuffer>().open = false;
}

}  // namespace qmd::json
