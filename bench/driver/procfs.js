// What the kernel says a process costs: CPU time from /proc/<pid>/stat, memory from
// /proc/<pid>/status. A process tree counts its descendants too (the peer's native helper).
// /proc/<pid>/stat counts CPU in clock ticks, charged to whichever thread runs when the tick comes:
// a process that wakes for a fraction of a millisecond a few times a second is seen at random.
// Each thread's /proc/<pid>/task/<tid>/schedstat holds its exact time on a CPU in nanoseconds.

import { readFileSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());

// { user, system } CPU time of all the process's threads, in seconds.
export function cpuTimes(pid) {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name may hold blanks and parentheses: fields count from the last ')'.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { user: Number(fields[11]) / TICKS_PER_SECOND, system: Number(fields[12]) / TICKS_PER_SECOND };
}

// { peakKb (VmHWM), rssKb (VmRSS), threads }
export function memory(pid) {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(status)?.[1] ?? NaN);
    return { peakKb: field('VmHWM'), rssKb: field('VmRSS'), threads: field('Threads') };
}

// Map of "<pid>/<tid>" to { name, seconds }: each thread's exact time on a CPU so far.
export function threadRuntimes(pid) {
    const threads = new Map();
    for (const task of readdirSync(`/proc/${pid}/task`)) {
        try {
            const seconds = Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]) / 1e9;
            const name = readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim();
            threads.set(`${pid}/${task}`, { name, seconds });
        } catch {
            // the thread ended meanwhile
        }
    }
    return threads;
}

export function descendants(pid) {
    const found = [];
    for (const task of readdirSync(`/proc/${pid}/task`)) {
        let children = '';
        try {
            children = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
        } catch {
            continue;  // the thread ended meanwhile
        }
        for (const child of children.split(' ').filter(Boolean).map(Number)) found.push(child, ...descendants(child));
    }
    return found;
}

// The same figures for a process and all its descendants, summed, and for each of them.
export function treeCost(pid) {
    const total = { cpuSeconds: 0, systemSeconds: 0, peakKb: 0, rssKb: 0, threads: 0, processes: [], runtimes: new Map() };
    for (const member of [pid, ...descendants(pid)]) {
        try {
            const m = memory(member);
            const cpu = cpuTimes(member);
            const name = readFileSync(`/proc/${member}/comm`, 'utf8').trim();
            total.cpuSeconds += cpu.user + cpu.system;
            total.systemSeconds += cpu.system;
            total.peakKb += m.peakKb;
            total.rssKb += m.rssKb;
            total.threads += m.threads;
            total.processes.push({ name, cpuSeconds: cpu.user + cpu.system, peakKb: m.peakKb, rssKb: m.rssKb });
            for (const [id, thread] of threadRuntimes(member)) total.runtimes.set(id, thread);
        } catch {
            // ended between the listing and the read
        }
    }
    return total;
}

// The exact CPU time spent between two treeCost samples, in all and by thread name. A thread that
// ended between them takes its time with it: `threadsEnded` says how many did.
export function runtimeBetween(before, after) {
    const byThread = {};
    let seconds = 0;
    for (const [id, thread] of after.runtimes) {
        const spent = thread.seconds - (before.runtimes.get(id)?.seconds ?? 0);
        seconds += spent;
        byThread[thread.name] = (byThread[thread.name] ?? 0) + spent;
    }
    const threadsEnded = [...before.runtimes.keys()].filter((id) => !after.runtimes.has(id)).length;
    return { seconds, byThread, threadsEnded };
}

// The pid of the Wine server of the prefix PREFIX (tests/windows/run-under-wine.sh keeps one
// running), found by its name and its environment among this user's processes.
export function wineserverOf(prefix) {
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            if (!readFileSync(`/proc/${entry}/comm`, 'utf8').startsWith('wineserver')) continue;  // or wineserver64
            if (readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(`WINEPREFIX=${prefix}`)) return Number(entry);
        } catch {
            // ended meanwhile, or not ours to read
        }
    }
    throw new Error(`no Wine server runs for the prefix ${prefix}`);
}
