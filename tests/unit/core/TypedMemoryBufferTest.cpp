#include "core/InterfacePtr.h"
#include "spooler/RecordBuffers.h"
#include "tests/support/FrameworkTest.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace kadrel::test {
namespace {

using namespace com::VornDelvarine;
using namespace com::VornDelvarine::win32api;

// Declared ahead because the two types refer to each other: Check takes an Instance, and Instance
// stores a Check.
struct Instance;
using Check = void (*)(StackTraceManager& root, const Instance& row);

// One typed-buffer instance: the record's structure tag and the identifier
// constant's name make its constructor's trace name.
struct Instance {
    const char* tag;
    const char* idName;
    const _InterfaceId* id;
    Check check;
};

// Builds the full template name as the trace spells it. For the row _JOB_INFO_3 the arguments read
// "struct _JOB_INFO_3" and the address of IID_Managed_JOB_INFO_3, with no space after the comma.
// The comparison is exact, so spacing matters.
std::string constructorTraceName(const Instance& row) {
    return std::string("com::VornDelvarine::TypedMemoryBuffer<struct ") + row.tag +
           ",&struct com::VornDelvarine::_InterfaceId const com::VornDelvarine::win32api::" +
           row.idName + ">::TypedMemoryBuffer";
}

// Declared before its definition because checkInstance loops over the table while the table stores
// pointers to checkInstance. The loop needs the bound of 12 here.
extern const Instance instances[12];

template <class Interface, class Buffer, class Record>
void checkInstance(StackTraceManager& root, const Instance& row) {
    static constexpr char traceName[] = "checkInstance";
    static_assert(std::is_base_of_v<Interface, Buffer>);
    {
        const InterfacePtr<Interface> buffer(new (TRACE_ENTRY(root)) Buffer(TRACE_ENTRY(root), 99));
        Record* const record = buffer->getData(TRACE_ENTRY(root));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(buffer->getRecord(TRACE_ENTRY(root)), record);
        EXPECT_EQ(buffer->getData(TRACE_ENTRY(root)), record);

        void* out = nullptr;
        buffer->queryInterface(IID_IRefCounted2, &out);
        EXPECT_EQ(out, static_cast<void*>(buffer.get()));
        buffer->release();
        for (const Instance& other : instances) {
            out = buffer.get();
            if (other.id == row.id) {
                buffer->queryInterface(*other.id, &out);
                EXPECT_EQ(out, static_cast<void*>(buffer.get()));
                buffer->release();
            } else {
                EXPECT_THROW(buffer->queryInterface(*other.id, &out),
                             IInterfaceNotSupportedException)
                    << other.idName;
                EXPECT_EQ(out, nullptr) << other.idName;
            }
        }
        out = buffer.get();
        EXPECT_THROW(buffer->queryInterface(IID_IMemoryBuffer, &out),
                     IInterfaceNotSupportedException);
        EXPECT_EQ(buffer->addRef(), 2u);
        buffer->release();
    }
    {
        // No byte count is too small for the record.
        const InterfacePtr<Interface> empty(new (TRACE_ENTRY(root)) Buffer(TRACE_ENTRY(root), 0));
        EXPECT_NE(empty->getData(TRACE_ENTRY(root)), nullptr);
    }

    CaughtAllocation caught;
    {
        ScopedAllocationFailure failure;
        caught = catchAllocation([&] {
            InterfacePtr<Interface>(new (TRACE_ENTRY(root)) Buffer(TRACE_ENTRY(root), 4321));
        });
    }
    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ(caught.requestedSize, 4321u);
    EXPECT_STREQ(caught.message, L"TypedMemoryBuffer constructor could not allocate buffer");
    ASSERT_EQ(caught.trace.count, 2u);
    EXPECT_EQ(caught.trace.names[0], traceName);
    EXPECT_EQ(caught.topName(), constructorTraceName(row));
}

// The parts of a row must agree: tag and idName are matched as text against the constructor's
// name, while id and the template arguments select the behaviour. Tags differ in their ending, as
// in _PRINTER_INFO_2W and _PRINTER_INFO_3, and have to be spelled exactly.
const Instance instances[12] = {
    {"_PRINTER_INFO_1W", "IID_Managed_PRINTER_INFO_1", &IID_Managed_PRINTER_INFO_1,
     &checkInstance<IPrinterInfo1Buffer, PrinterInfo1Buffer, PRINTER_INFO_1W>},
    {"_PRINTER_INFO_2W", "IID_Managed_PRINTER_INFO_2", &IID_Managed_PRINTER_INFO_2,
     &checkInstance<IPrinterInfo2Buffer, PrinterInfo2Buffer, PRINTER_INFO_2W>},
    {"_PRINTER_INFO_3", "IID_Managed_PRINTER_INFO_3", &IID_Managed_PRINTER_INFO_3,
     &checkInstance<IPrinterInfo3Buffer, PrinterInfo3Buffer, PRINTER_INFO_3>},
    {"_PRINTER_INFO_4W", "IID_Managed_PRINTER_INFO_4", &IID_Managed_PRINTER_INFO_4,
     &checkInstance<IPrinterInfo4Buffer, PrinterInfo4Buffer, PRINTER_INFO_4W>},
    {"_PRINTER_INFO_5W", "IID_Managed_PRINTER_INFO_5", &IID_Managed_PRINTER_INFO_5,
     &checkInstance<IPrinterInfo5Buffer, PrinterInfo5Buffer, PRINTER_INFO_5W>},
    {"_PRINTER_INFO_6", "IID_Managed_PRINTER_INFO_6", &IID_Managed_PRINTER_INFO_6,
     &checkInstance<IPrinterInfo6Buffer, PrinterInfo6Buffer, PRINTER_INFO_6>},
    {"_PRINTER_INFO_7W", "IID_Managed_PRINTER_INFO_7", &IID_Managed_PRINTER_INFO_7,
     &checkInstance<IPrinterInfo7Buffer, PrinterInfo7Buffer, PRINTER_INFO_7W>},
    {"_PRINTER_INFO_8W", "IID_Managed_PRINTER_INFO_8", &IID_Managed_PRINTER_INFO_8,
     &checkInstance<IPrinterInfo8Buffer, PrinterInfo8Buffer, PRINTER_INFO_8W>},
    {"_PRINTER_INFO_9W", "IID_Managed_PRINTER_INFO_9", &IID_Managed_PRINTER_INFO_9,
     &checkInstance<IPrinterInfo9Buffer, PrinterInfo9Buffer, PRINTER_INFO_9W>},
    {"_JOB_INFO_1W", "IID_Managed_JOB_INFO_1", &IID_Managed_JOB_INFO_1,
     &checkInstance<IJobInfo1Buffer, JobInfo1Buffer, JOB_INFO_1W>},
    {"_JOB_INFO_2W", "IID_Managed_JOB_INFO_2", &IID_Managed_JOB_INFO_2,
     &checkInstance<IJobInfo2Buffer, JobInfo2Buffer, JOB_INFO_2W>},
    {"_JOB_INFO_3", "IID_Managed_JOB_INFO_3", &IID_Managed_JOB_INFO_3,
     &checkInstance<IJobInfo3Buffer, JobInfo3Buffer, JOB_INFO_3>},
};

class TypedMemoryBufferTest : public FrameworkTest {};

TEST_F(TypedMemoryBufferTest, EveryInstanceAnswersToItsIdentifierAndNamesItsConstructor) {
    for (const Instance& row : instances) {
        SCOPED_TRACE(row.tag);
        // A failed assertion in checkInstance returns from that call only, so the remaining rows
        // still run, and the scoped tag tells which record failed.
        row.check(root, row);
    }
}

} // namespace
} // namespace kadrel::test
