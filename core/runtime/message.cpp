/*
 * Defines the root message class descriptor, which has no base class.
 */
#include "core/runtime/message.h"

constinit const TClassDescriptor kMessageClass{"TMessage", nullptr, nullptr};

TClassId TMessage::ClassId() { return &kMessageClass; }
