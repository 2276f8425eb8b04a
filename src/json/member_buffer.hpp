// A buffer of object members kept by each thread, beside Object::from_member_buffer.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "json/value.hpp"

namespace qmd::json {

// Gathers the members of one object into the calling thread's buffer and makes the object at its
// size at once (Object::from_member_buffer), for objects made once per paragraph or run, where
// growing each a member at a time reallocates it several times. A builder made while another is
// open on the same thread gathers into a buffer of its own.
class MemberBuffer {
 public:
  MemberBuffer();
  ~MemberBuffer();
  MemberBuffer(const MemberBuffer&) = delete;
  MemberBuffer& operator=(const MemberBuffer&) = delete;

  void reserve(size_t members) { members_->reserve(members); }
  void add(std::string key, Value value) { members_->push_back(ObjectMember{std::move(key), std::move(value)}); }
  // The members as an object, a later member of a key standing; the buffer is left empty.
  Object take() { return Object::from_member_buffer(*members_); }

 private:
  std::vector<ObjectMember>* members_;
  bool borrowed_ = false;
  std::vector<ObjectMember> own_;
};

}  // namespace qmd::json
