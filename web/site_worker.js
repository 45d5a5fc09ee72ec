// The worker of the installable site: keeps the files of one build of the site in a cache of
// its own and serves the site from there, so that it opens and computes with no network.
// make_site.py writes in SITE the build's version, the hash of its files, and each file's
// SHA-256.
'use strict';

const SITE = @SITE@;
const SCOPE = self.registration.scope;
// Caches belong to the origin, not to the scope: the scope in the name keeps two copies of
// the site on one server (two folders) from deleting each other's.
const PREFIX = 'balohraf-';
const CACHE = `${PREFIX}${SITE.version}-${SITE.hash} ${SCOPE}`;

const address = (name) => new URL(name, SCOPE).href;
const hex = (digest) => Array.from(new Uint8Array(digest),
                                   (byte) => byte.toString(16).padStart(2, '0')).join('');

// Every file exactly as this build wrote it, or the install fails: a file of another build
// (an upload half done, a stale copy on the way) would mix two versions, so the build before
// stays in charge and the next load tries again.
const keepFiles = async () => {
    const kept = await Promise.all(Object.entries(SITE.files).map(async ([name, digest]) => {
        // Past the browser's HTTP cache: it may still hold the build before.
        const response = await fetch(address(name), {cache: 'reload'});
        if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
        const body = await response.arrayBuffer();
        if (hex(await crypto.subtle.digest('SHA-256', body)) !== digest)
            throw new Error(`${name} is not the one of build ${SITE.hash}`);
        // A new response: one the server redirected to may not answer a navigation.
        return [name, new Response(body, {headers: response.headers})];
    }));
    const cache = await caches.open(CACHE);
    await Promise.all(kept.map(([name, response]) => cache.put(address(name), response)));
};

self.addEventListener('install', (event) => {
    // A page holds nothing of the site but itself (one file), so the new build may take over
    // the pages open at once.
    event.waitUntil(keepFiles().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name !== CACHE && name.startsWith(PREFIX) && name.endsWith(` ${SCOPE}`))
                await caches.delete(name);
        }
        // The first visit's page too, so that it can be installed before any reload.
        await self.clients.claim();
    })());
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET') return;
    const url = new URL(request.url);
    url.search = '';
    const name = url.href === SCOPE ? 'index.html'
        : url.href.startsWith(SCOPE) ? url.href.slice(SCOPE.length) : null;
    if (name === null || !Object.hasOwn(SITE.files, name)) return; // not the site's
    // From this build's cache only, never another's; the network if the browser dropped it.
    event.respondWith(caches.match(address(name), {cacheName: CACHE})
        .then((kept) => kept || fetch(request)));
});
