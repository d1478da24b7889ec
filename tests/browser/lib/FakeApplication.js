// The Stream Deck application's side of one inspector connection, for testing the page alone:
// a WebSocket server on 127.0.0.1 that records what the page sends and lets the test answer.

import { WebSocketServer } from 'ws';

export class FakeApplication {
    static async start() {
        const app = new FakeApplication();
        app.server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
        await new Promise((resolve) => app.server.once('listening', resolve));
        app.server.on('connection', (socket) => {
            app.socket = socket;
            socket.on('message', (data) => {
                app.received.push(data.toString());
                app.waiters.splice(0).forEach((wake) => wake());
            });
        });
        return app;
    }

    constructor() {
        this.received = [];
        this.waiters = [];
        this.socket = null;
    }

    get port() {
        return this.server.address().port;
    }

    // The raw text of the page's message number `index` (from 0), waiting for it.
    async message(index, timeoutMs = 5000) {
        const deadline = Date.now() + timeoutMs;
        while (this.received.length <= index) {
            const left = deadline - Date.now();
            if (left <= 0) throw new Error(`no message #${index}; got ${JSON.stringify(this.received)}`);
            await new Promise((resolve) => {
                this.waiters.push(resolve);
                setTimeout(resolve, left);
            });
        }
        return this.received[index];
    }

    sendToInspector(action, context, payload) {
        this.socket.send(JSON.stringify({ event: 'sendToPropertyInspector', action, context, payload }));
    }

    send(message) {
        this.socket.send(JSON.stringify(message));
    }

    async close() {
        for (const client of this.server.clients) client.terminate();
        await new Promise((resolve) => this.server.close(resolve));
    }
}
