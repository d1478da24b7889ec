// The session of this repository's scenarios and tests: the platform's session with the Lumetra
// layer, and the plugin's settings naming a key's Lumetra object.

import { conformanceFor } from '../conformance/index.js';
import { PlatformSession } from '../PlatformSession.js';
import { LumetraLayer, NAME_SETTING } from './LumetraLayer.js';

export class LumetraSession extends PlatformSession {
    // `lumetraExe`: the stand-in that `startLumetra` starts; `collection`: its default collection;
    // `conformance`: a profile of lib/conformance or its name ("lumetra"), null for none.
    constructor({ lumetraExe = null, collection = null, conformance = null, ...options } = {}) {
        const profile = typeof conformance === 'string' ? conformanceFor(conformance) : conformance;
        super({ nameSetting: NAME_SETTING, conformance: profile, ...options });
        this.lumetraLayer = this.addLayer(new LumetraLayer(this, { exe: lumetraExe, collection }));
    }

    get lumetra() {
        return this.lumetraLayer.standIn;
    }

    get lumetraExe() {
        return this.lumetraLayer.exe;
    }

    startLumetra(collection = null) {
        return this.lumetraLayer.start(collection);
    }

    stopLumetra() {
        return this.lumetraLayer.stop();
    }

    lumetraCommand(command) {
        return this.lumetraLayer.command(command);
    }

    lumetraState() {
        return this.lumetraLayer.state();
    }
}
