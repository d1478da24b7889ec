// The Lumetra layer of a session: the stand-in that plays Lumetra for the plugin, started and
// stopped by steps, sharing the session's temporary folder (the plugin's script files go there).

import { rmSync } from 'node:fs';
import { join } from 'node:path';

import { LumetraStandIn } from './LumetraStandIn.js';

// The settings member in which the plugin keeps the name of a key's Lumetra object.
export const NAME_SETTING = 'lm_object_name';

export class LumetraLayer {
    constructor(session, { exe = null, collection = null } = {}) {
        this.session = session;
        this.exe = exe;
        this.collection = collection;
        this.standIn = null;
    }

    // Like Lumetra, the stand-in keeps its collection across a stop and a start: it saves its
    // model when it quits and the next start resumes it. A collection named here starts afresh
    // from that file instead.
    async start(collection = null) {
        if (!this.exe) throw new Error('no Lumetra stand-in given (--lumetra-sim)');
        if (this.standIn?.running) throw new Error('the Lumetra stand-in is already running');
        const state = join(this.session.tempFolder, 'lumetra-state.json');
        if (collection) rmSync(state, { force: true });
        this.standIn = new LumetraStandIn(this.exe, {
            collection: collection ?? this.collection,
            state,
            env: this.session.env,
            record: this.session.record,
        });
        await this.standIn.start();
    }

    // Resolves with the stand-in's exit, or null when it was not running.
    async stop() {
        return this.standIn?.running ? this.standIn.stop() : null;
    }

    async command(command) {
        if (!this.standIn?.running) throw new Error('the Lumetra stand-in is not running');
        const answer = await this.standIn.request(command);
        if (answer?.ok === false || answer?.error) throw new Error(`the stand-in refused ${JSON.stringify(command)}: ${JSON.stringify(answer)}`);
        return answer;
    }

    // The stand-in's get_state answer, or null while it is not running.
    async state() {
        if (!this.standIn?.running) return null;
        try {
            return await this.standIn.request({ cmd: 'get_state' }, { quiet: true });
        } catch {
            return null;
        }
    }

    kill() {
        if (this.standIn?.running) this.standIn.child.kill('SIGKILL');
    }

    async finish() {
        const exit = await this.stop();
        return exit && exit.code !== 0 ? [`the Lumetra stand-in ended with ${JSON.stringify(exit)}:\n${this.standIn.stderrTail}`] : [];
    }
}
