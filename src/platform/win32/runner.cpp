#include "platform/win32/runner.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/win32/find_program.hpp"
#include "platform/win32/wide_text.hpp"

namespace vantrel::platform::runner {
namespace {

// One end of a pipe for the parent to read with overlapped I/O, so that a
// single thread can read both streams and still keep a time bound. The
// write end is inheritable; the read end is not.
DWORD make_pipe(Handle& read_end, Handle& write_end) {
    static std::atomic<unsigned long long> counter{0};
    std::wstring name = L"\\\\.\\pipe\\vantrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(++counter) + L"-" + std::to_wstring(GetTickCount64());
    read_end.reset(CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 65536, 65536, 0, nullptr));
    if (!read_end) return GetLastError();
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    write_end.reset(
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!write_end) return GetLastError();
    return ERROR_SUCCESS;
}

class AttributeList {
public:
    explicit AttributeList(DWORD count) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, count, 0, &size);
        storage_ = std::make_unique<char[]>(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
        if (!InitializeProcThreadAttributeList(list_, count, 0, &size)) list_ = nullptr;
    }
    ~AttributeList() {
        if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
    }
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    std::unique_ptr<char[]> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

DWORD milliseconds_until(Clock::time_point until) {
    if (until == Clock::time_point::max()) return INFINITE;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
}

}  // namespace

namespace {

// The children that end_children_at_program_end must see. Never destroyed:
// a thread may still run a child while the program exits.
struct Registry {
    std::mutex lock;
    std::vector<Child*> children;
};

Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

bool has_exited(const Child& child) { return WaitForSingleObject(child.process.get(), 0) == WAIT_OBJECT_0; }

void terminate(Child& child) {
    if (child.job) TerminateJobObject(child.job.get(), 1);
    TerminateProcess(child.process.get(), 1);
}

}  // namespace

void Reader::start() {
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event.get();
    if (ReadFile(pipe.get(), buffer, sizeof buffer, nullptr, &overlapped) || GetLastError() == ERROR_IO_PENDING) {
        pending = true;
    } else {
        close();  // broken pipe: every writer has closed its end
    }
}

void Reader::complete(CapturedOutput& into) {
    pending = false;
    DWORD n = 0;
    if (!GetOverlappedResult(pipe.get(), &overlapped, &n, FALSE)) {
        close();
        return;
    }
    into.append(std::string_view(buffer, n));
    start();
}

void Reader::close() {
    if (pending) {
        CancelIoEx(pipe.get(), &overlapped);
        DWORD n = 0;
        GetOverlappedResult(pipe.get(), &overlapped, &n, TRUE);
        pending = false;
    }
    pipe.reset();
}

Child::~Child() {
    {
        std::lock_guard guard(registry().lock);
        std::erase(registry().children, this);
    }
    if (process && !has_exited(*this)) end_child(*this);
    // Exited by itself: what it left running is its own business, as on
    // POSIX, and does not die when the job's last handle closes.
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION none{};
        SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &none, sizeof none);
    }
    for (Reader& reader : readers) reader.close();
}

Result<std::wstring> locate_program(const std::string& program) {
    if (has_nul_byte(program)) return fail(std::string(kNulByteText));
    auto file = find_program(widen(program));
    if (!file) return fail(not_found_on_path_text(program));
    return *file;
}

Result<std::unique_ptr<Child>> spawn_child(const SpawnRequest& request) {
    auto child = std::make_unique<Child>();
    child->program = request.program;
    child->at_program_end = request.at_program_end;
    const bool captured = request.streams == Streams::captured;

    Handle output_write, error_write, empty_input;
    AttributeList attributes(1);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    HANDLE inherited[3] = {};
    if (captured) {
        if (DWORD code = make_pipe(child->readers[0].pipe, output_write))
            return fail(cannot_start_text(request.program, windows_error_text(code)));
        if (DWORD code = make_pipe(child->readers[1].pipe, error_write))
            return fail(cannot_start_text(request.program, windows_error_text(code)));
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        empty_input.reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!empty_input) return fail(cannot_start_text(request.program, windows_error_text(GetLastError())));
        // Only these three handles reach the child, so that a child started
        // at the same time by another thread never holds this one's pipes
        // open, and nothing else of this program leaks into it.
        inherited[0] = empty_input.get();
        inherited[1] = output_write.get();
        inherited[2] = error_write.get();
        if (attributes.get() == nullptr ||
            !UpdateProcThreadAttribute(attributes.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                       sizeof inherited, nullptr, nullptr))
            return fail(cannot_start_text(request.program, windows_error_text(GetLastError())));
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = empty_input.get();
        startup.StartupInfo.hStdOutput = output_write.get();
        startup.StartupInfo.hStdError = error_write.get();
        startup.lpAttributeList = attributes.get();
    }

    // In a job, what the child starts ends with it; the job ends when its
    // last handle closes, so also when this program ends in any way. It
    // starts suspended until it is in the job.
    if (request.own_job) {
        child->job.reset(CreateJobObjectW(nullptr, nullptr));
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (child->job &&
            !SetInformationJobObject(child->job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
            child->job.reset();
    }
    const bool suspended = static_cast<bool>(child->job);
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | (suspended ? CREATE_SUSPENDED : 0);
    if (captured) flags |= CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT;

    std::wstring command_line = request.command_line;
    command_line.push_back(L'\0');  // CreateProcessW may write into the buffer
    PROCESS_INFORMATION info{};
    {
        // Started and listed in one step: the program's end either finds
        // the child listed or comes before it exists.
        std::lock_guard guard(registry().lock);
        if (!CreateProcessW(request.application.c_str(), command_line.data(), nullptr, nullptr, captured ? TRUE : FALSE,
                            flags, nullptr, request.working_folder ? request.working_folder->c_str() : nullptr,
                            &startup.StartupInfo, &info)) {
            DWORD code = GetLastError();
            if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
                return fail(request.program.find_first_of("\\/:") == std::string::npos
                                ? not_found_on_path_text(request.program)
                                : program_not_found_text(request.program));
            return fail(cannot_start_text(request.program, windows_error_text(code)));
        }
        child->process.reset(info.hProcess);
        if (child->at_program_end) registry().children.push_back(child.get());
    }
    Handle thread(info.hThread);
    // Where no job can hold it (a job of ours that allows none inside), the
    // child alone is ended.
    if (child->job && !AssignProcessToJobObject(child->job.get(), child->process.get())) child->job.reset();
    if (suspended) ResumeThread(thread.get());

    if (captured) {
        for (Reader& reader : child->readers) {
            reader.event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
            if (!reader.event) return fail(cannot_start_text(request.program, windows_error_text(GetLastError())));
        }
        output_write.reset();
        error_write.reset();
        for (Reader& reader : child->readers) reader.start();
    }
    return child;
}

bool wait_for_exit(Child& child, Clock::time_point deadline) {
    return WaitForSingleObject(child.process.get(), milliseconds_until(deadline)) == WAIT_OBJECT_0;
}

std::optional<int> exit_code(const Child& child) {
    DWORD code = 0;
    if (!has_exited(child) || !GetExitCodeProcess(child.process.get(), &code)) return std::nullopt;
    return static_cast<int>(code);
}

Result<PumpEnd> pump_output(Child& child, CapturedOutput& output, CapturedOutput& error_output,
                            Clock::time_point deadline) {
    CapturedOutput* sinks[2] = {&output, &error_output};
    std::optional<Clock::time_point> grace_end;
    for (;;) {
        if (!grace_end && has_exited(child)) grace_end = Clock::now() + kExitGrace;
        HANDLE events[3];
        int owners[3];
        DWORD count = 0;
        for (int i = 0; i < 2; ++i) {
            if (!child.readers[i].pending) continue;
            events[count] = child.readers[i].event.get();
            owners[count++] = i;
        }
        if (count == 0) {
            // The streams have ended; the child may still run.
            return grace_end || wait_for_exit(child, deadline) ? PumpEnd::exited : PumpEnd::timed_out;
        }
        if (!grace_end && Clock::now() >= deadline) return PumpEnd::timed_out;
        Clock::time_point until = grace_end ? *grace_end : deadline;
        if (!grace_end) {
            events[count] = child.process.get();
            owners[count++] = -1;
        }
        DWORD waited = WaitForMultipleObjects(count, events, FALSE, milliseconds_until(until));
        if (waited == WAIT_TIMEOUT) {
            if (!grace_end) return PumpEnd::timed_out;
            // Exited, and something it left behind holds the pipes: what is
            // there is read, and nothing more is waited for.
            std::uint64_t taken = 0;
            for (bool more = true; more && taken < 4 * kKeptOutputBytes;) {
                more = false;
                for (int i = 0; i < 2; ++i) {
                    Reader& reader = child.readers[i];
                    if (!reader.pending || WaitForSingleObject(reader.event.get(), 0) != WAIT_OBJECT_0) continue;
                    std::uint64_t before = sinks[i]->total_bytes();
                    reader.complete(*sinks[i]);
                    taken += sinks[i]->total_bytes() - before;
                    more = true;
                }
            }
            for (Reader& reader : child.readers) reader.close();
            return PumpEnd::exited;
        }
        if (waited >= WAIT_OBJECT_0 + count) return fail(windows_error_text(GetLastError()));
        int owner = owners[waited - WAIT_OBJECT_0];
        if (owner >= 0) child.readers[owner].complete(*sinks[owner]);
    }
}

void end_child(Child& child) {
    terminate(child);
    WaitForSingleObject(child.process.get(), INFINITE);
}

void release_child(std::unique_ptr<Child> child) {
    // Dropped without being ended: the handle goes, the process stays.
    child->process.reset();
}

}  // namespace vantrel::platform::runner

namespace vantrel::platform {

void end_children_at_program_end() {
    runner::Registry& listed = runner::registry();
    std::lock_guard guard(listed.lock);
    // A child that is to finish is left to it: the job of one that is to end
    // would end it at exit anyway, this only comes first.
    for (runner::Child* child : listed.children)
        if (child->at_program_end == AtProgramEnd::end) runner::terminate(*child);
}

}  // namespace vantrel::platform
