// Termination: every run ends in terminate_run, which releases the skeleton and the temporary
// action file, gives the generated file its name only when the run succeeded, prints the
// statistics report under -v and exits. Also makes the time stamps.
#include <cstdlib>
#include <ctime>

#include "classes/classes.h"
#include "compress/compress.h"
#include "dfa/dfa.h"
#include "driver/driver.h"
#include "gen/gen.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"
#include "support/support.h"

char *make_time_stamp() {
    // strftime rather than asctime: the day of the month carries a leading zero.
    char stamp[64];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (std::strftime(stamp, sizeof stamp, "%a %b %d %H:%M:%S %Y", &local) == 0)
        stamp[0] = '\0';
    return copy_string(stamp);
}

void write_statistics(const char *end_time) {
    // The total is computed in 64 bits and each counter is a 32-bit count, so a large run reports
    // its true sizes.
    FILE *out = stderr;
    int64_t total = 0;
    int32_t states = dfa_count, classes = num_equiv_classes;
    std::fprintf(out, "qarn usage statistics:\n");
    std::fprintf(out, "  started at %s, finished at %s\n", start_time ? start_time : "(null)",
                 end_time ? end_time : "(null)");
    std::fprintf(out, "  %d/%d NFA states\n", nfa_state_count, nfa_capacity);
    std::fprintf(out, "  %d/%d DFA states (%lld words)\n", states, dfa_capacity,
                 static_cast<long long>(dfa_set_words));
    std::fprintf(out, "  %d rules\n", rule_count);
    std::fprintf(out, "  %d/%d start conditions\n", sc_count, sc_capacity);
    std::fprintf(out, "  %d epsilon states, %d double epsilon states\n", nfa_epsilon_count,
                 nfa_double_epsilon_count);
    if (num_classes == 0)
        std::fprintf(out, "  no character classes\n");
    else
        std::fprintf(out, "  %d/%d character classes needed %d/%d words of storage, %d reused\n",
                     num_classes, max_classes,
                     class_start[num_classes] + class_len[num_classes] - 1, class_chars_size,
                     num_reused_classes);
    std::fprintf(out, "  %lld state/nextstate pairs created\n",
                 static_cast<long long>(transitions_created));
    std::fprintf(out, "  %lld/%lld unique/duplicate transitions\n",
                 static_cast<long long>(unique_transitions),
                 static_cast<long long>(duplicate_transitions));
    if (opt_direct) {
        // No tables: the code's moves, one for each byte that moves a state.
        std::fprintf(out, "  %lld direct-coded moves (bytes that move a state)\n",
                     static_cast<long long>(direct_moves));
    } else if (opt_full_table) {
        total = static_cast<int64_t>(states) * classes;
        std::fprintf(out, "  %lld table entries\n", static_cast<long long>(total));
    } else {
        int32_t templates = template_count;
        std::fprintf(out, "  %d/%d base/def entries created\n", states + templates, dfa_capacity);
        std::fprintf(out, "  %d/%d (peak %d) nxt/chk entries created\n", highest_used_cell,
                     table_capacity, peak_pairs);
        std::fprintf(out, "  %lld/%d (peak %lld) template nxt/chk entries created\n",
                     static_cast<long long>(templates) * num_meta_classes, template_capacity,
                     static_cast<long long>(templates) * classes);
        std::fprintf(out, "  %d empty table entries\n", empty_table_entries);
        std::fprintf(out, "  %d protos created\n", proto_count);
        std::fprintf(out, "  %d templates created, %d uses\n", templates, template_uses);
        total = 2 * (static_cast<int64_t>(states) + templates + highest_used_cell);
    }
    if (opt_use_ecs) {
        std::fprintf(out, "  %d/%d equivalence classes created\n", classes, charset_size);
        if (!opt_direct) // -D builds its automaton over the classes but writes no class table
            total += charset_size;
    }
    if (opt_use_meta_ecs) {
        std::fprintf(out, "  %d/%d meta-equivalence classes created\n", num_meta_classes,
                     charset_size);
        total += classes;
    }
    std::fprintf(out, "  %lld (%lld saved) hash collisions, %lld DFAs equal\n",
                 static_cast<long long>(hash_collisions),
                 static_cast<long long>(hash_collisions_saved), static_cast<long long>(dfas_equal));
    std::fprintf(out, "  %d sets of reallocations needed\n", num_reallocations);
    std::fprintf(out, "  %lld total table entries needed\n", static_cast<long long>(total));
}

void terminate_run(int32_t status) {
    // A failure inside this routine (the report's time stamp) comes back here: the files are
    // then released already, or are released now, and the run ends with the failure's status.
    static bool terminating = false;
    bool again = terminating;
    terminating = true;
    write_held_messages(); // a run that ends while the specification is read
    if (skeleton_file != nullptr) {
        std::fclose(skeleton_file);
        skeleton_file = nullptr;
    }
    remove_action_file();
    if (status == 0 && !commit_output())
        status = 1;
    if (status != 0)
        discard_output();
    if (opt_stats && !again)
        write_statistics(make_time_stamp());
    std::exit(status);
}
