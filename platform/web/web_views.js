// The page's side of the game's web views (iframe_web_views.cpp): one iframe per view over the
// canvas, the messages pages send, and packaged pages shown from the data folder.
mergeInto(LibraryManager.library, {
  mazeFramesSetup: function(origin) {
    Module.mazeTrustedOrigin = UTF8ToString(origin);
    if (Module.mazeFrames) return;
    Module.mazeFrames = {};
    var layer = document.getElementById("pages");
    if (!layer) {
        layer = document.createElement("div");
        layer.id = "pages";
        document.body.appendChild(layer);
    }
    Module.mazeFrameLayer = layer;
    window.addEventListener("message", function(event) {
        for (var id in Module.mazeFrames) {
            var view = Module.mazeFrames[id];
            if (view.frame.contentWindow !== event.source) continue;
            var trusted = event.origin === Module.mazeTrustedOrigin ||
                          (view.local && event.origin === location.origin);
            var data = event.data;
            if (trusted && data && typeof data.mazeApp === "string") {
                var text = data.mazeApp;
                var size = lengthBytesUTF8(text) + 1;
                var buffer = _malloc(size);
                stringToUTF8(text, buffer, size);
                _mazeWebViewEvent(view.host, Number(id), 0, buffer);
                _free(buffer);
            }
            return;
        }
    });
  },
  mazeFrameMake: function(host, id) {
    var frame = document.createElement("iframe");
    frame.className = "page";
    frame.style.display = "none";
    frame.setAttribute("allow", "autoplay");
    var view = {host : host, frame : frame, url : "", loading : false, pending : [], local : false};
    frame.addEventListener("load", function() {
        if (!view.loading) return;
        view.loading = false;
        var url = view.url;
        var size = lengthBytesUTF8(url) + 1;
        var buffer = _malloc(size);
        stringToUTF8(url, buffer, size);
        _mazeWebViewEvent(host, id, 2, buffer);
        _free(buffer);
        var scripts = view.pending;
        view.pending = [];
        scripts.forEach(function(script) { Module.mazeRunInFrame(view, script); });
    });
    Module.mazeRunInFrame = Module.mazeRunInFrame || function(view, script) {
        try {
            view.frame.contentWindow.eval(script);  // a page of our own origin
        } catch (error) {
            if (view.frame.contentWindow && Module.mazeTrustedOrigin)
                view.frame.contentWindow.postMessage({mazeEvaluate : script}, Module.mazeTrustedOrigin);
        }
    };
    Module.mazeFrames[id] = view;
    Module.mazeFrameLayer.appendChild(frame);
  },
  mazeFramePlace: function(id, left, top, right, bottom) {
    var view = Module.mazeFrames[id];
    if (!view) return;
    var s = view.frame.style;
    s.left = left + "px";
    s.top = top + "px";
    s.width = "calc(100% - " + (left + right) + "px)";
    s.height = "calc(100% - " + (top + bottom) + "px)";
  },
  mazeFrameShow: function(id, visible) {
    var view = Module.mazeFrames[id];
    if (view) view.frame.style.display = visible ? "block" : "none";
  },
  mazeFrameLoad__deps: ['$FS'],
  mazeFrameLoad: function(id, address) {
    var view = Module.mazeFrames[id];
    if (!view) return;
    var url = UTF8ToString(address);
    view.url = url;
    view.loading = true;
    view.pending = [];
    (view.blobs || []).forEach(function(blob) { URL.revokeObjectURL(blob); });
    view.blobs = [];
    if (url.indexOf("file://") !== 0) {
        view.local = false;
        view.frame.removeAttribute("srcdoc");
        view.frame.src = url;
        return;
    }
    // A packaged page copied into the data folder, with the files beside it that it names.
    view.local = true;
    var path = decodeURIComponent(url.slice("file://".length));
    var folder = path.slice(0, path.lastIndexOf("/") + 1);
    var html;
    try {
        html = FS.readFile(path, {encoding : "utf8"});
    } catch (error) {
        html = "<!doctype html><p>This page is not there.</p>";
    }
    var types = {js : "text/javascript", jpg : "image/jpeg", png : "image/png", css : "text/css"};
    html = html.replace(/(src|href)="([^":\/]+)"/g, function(all, attribute, name) {
        var type = types[name.split(".").pop()];
        if (!type) return all;
        try {
            var blob = URL.createObjectURL(new Blob([FS.readFile(folder + name)], {type : type}));
            view.blobs.push(blob);
            return attribute + '="' + blob + '"';
        } catch (error) {
            return all;
        }
    });
    var channel = "<script>window.App={call:function(m){parent.postMessage({mazeApp:String(m)},'*');}};</" + "script>";
    view.frame.removeAttribute("src");
    view.frame.srcdoc = channel + html;
  },
  mazeFrameEvaluate: function(id, text) {
    var view = Module.mazeFrames[id];
    if (!view) return;
    var script = UTF8ToString(text);
    if (view.loading || !view.url)
        view.pending.push(script);
    else
        Module.mazeRunInFrame(view, script);
  },
  mazeFrameRemove: function(id) {
    var view = Module.mazeFrames[id];
    if (!view) return;
    (view.blobs || []).forEach(function(blob) { URL.revokeObjectURL(blob); });
    view.frame.remove();
    delete Module.mazeFrames[id];
  },
});
