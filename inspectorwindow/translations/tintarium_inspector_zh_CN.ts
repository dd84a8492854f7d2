<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>InspectorWindow</name>
    <message>
        <source>Tintarium Inspector</source>
        <translation>Tintarium 检查器</translation>
    </message>
    <message>
        <source>Plates</source>
        <translation>色版</translation>
    </message>
    <message>
        <source>Selection</source>
        <translation>选区</translation>
    </message>
    <message>
        <source>Measuring…</source>
        <translation>正在测量…</translation>
    </message>
    <message>
        <source>Under the cursor</source>
        <translation>光标处</translation>
    </message>
    <message>
        <source>ink over %1 × %1 dots</source>
        <translation>%1 × %1 点范围内的墨量</translation>
    </message>
    <message>
        <source>ink of the dot</source>
        <translation>该点的墨量</translation>
    </message>
    <message>
        <source>code</source>
        <translation>代码</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>总墨量</translation>
    </message>
    <message>
        <source>Measuring… %1 %</source>
        <translation>正在测量… %1 %</translation>
    </message>
    <message>
        <source>Overview %p %</source>
        <translation>概览 %p %</translation>
    </message>
    <message>
        <source>The file changed on disk after it was opened: what is shown may be incomplete. Open it again to see it as it is now.</source>
        <translation>文件在打开后已在磁盘上更改：显示的内容可能不完整。请重新打开以查看其当前内容。</translation>
    </message>
    <message>
        <source>The main window did not open this job: its decoded layers need %1 and %2 is available. The inspector reads it from the file.</source>
        <translation>主窗口未打开此作业：其解码后的图层需要 %1，可用 %2。检查器直接从文件读取它。</translation>
    </message>
    <message>
        <source>Zoom %1 %</source>
        <translation>缩放 %1 %</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Export view…</source>
        <translation>导出视图(&amp;E)…</translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>关闭(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>视图(&amp;V)</translation>
    </message>
    <message>
        <source>Zoom &amp;in</source>
        <translation>放大(&amp;I)</translation>
    </message>
    <message>
        <source>Zoom &amp;out</source>
        <translation>缩小(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Fit (0)</source>
        <translation>适合窗口(&amp;F) (0)</translation>
    </message>
    <message>
        <source>One dot per &amp;pixel (1)</source>
        <translation>每像素一点(&amp;P) (1)</translation>
    </message>
    <message>
        <source>&amp;Square dots</source>
        <translation>方形网点(&amp;S)</translation>
    </message>
    <message>
        <source>Selection &amp;tool</source>
        <translation>选区工具(&amp;T)</translation>
    </message>
    <message>
        <source>Rulers in &amp;mm</source>
        <translation>标尺单位：毫米(&amp;M)</translation>
    </message>
    <message>
        <source>Rulers in i&amp;nches</source>
        <translation>标尺单位：英寸(&amp;N)</translation>
    </message>
    <message>
        <source>%1 — Tintarium Inspector</source>
        <translation>%1 — Tintarium 检查器</translation>
    </message>
    <message>
        <source>x %1 (%2, %3)</source>
        <translation>x %1 (%2, %3)</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>毫米</translation>
    </message>
    <message>
        <source>in</source>
        <translation>英寸</translation>
    </message>
    <message>
        <source>y %1 (%2, %3)</source>
        <translation>y %1 (%2, %3)</translation>
    </message>
    <message>
        <source>%1 %2: %3 %</source>
        <translation>%1 %2: %3 %</translation>
    </message>
    <message>
        <source>total %1 %</source>
        <translation>总墨量 %1 %</translation>
    </message>
    <message>
        <source>window %1 × %1</source>
        <translation>采样窗口 %1 × %1</translation>
    </message>
    <message>
        <source>nothing is shown</source>
        <translation>没有显示任何内容</translation>
    </message>
    <message>
        <source>the picture could not be encoded</source>
        <translation>无法编码图像</translation>
    </message>
    <message>
        <source>Export view</source>
        <translation>导出视图</translation>
    </message>
    <message>
        <source>PNG images (*.png)</source>
        <translation>PNG 图像 (*.png)</translation>
    </message>
    <message>
        <source>Could not export to %1: %2</source>
        <translation>无法导出到 %1：%2</translation>
    </message>
    <message>
        <source>Co&amp;mpare with…</source>
        <translation>比较(&amp;M)…</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>比较(&amp;C)</translation>
    </message>
    <message>
        <source>Show &amp;A or B</source>
        <translation>显示 A 或 B(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Difference</source>
        <translation>差异(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Next change</source>
        <translation>下一处变化(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Previous change</source>
        <translation>上一处变化(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;End comparison</source>
        <translation>结束比较(&amp;E)</translation>
    </message>
    <message>
        <source>Compare with</source>
        <translation>比较</translation>
    </message>
    <message>
        <source>Could not compare with %1: %2</source>
        <translation>无法与 %1 比较：%2</translation>
    </message>
    <message>
        <source>%1 ↔ %2 — Tintarium Inspector</source>
        <translation>%1 ↔ %2 — Tintarium 检查器</translation>
    </message>
    <message>
        <source>P&amp;roof colours</source>
        <translation>校样颜色(&amp;R)</translation>
    </message>
    <message>
        <source>Proof se&amp;ttings…</source>
        <translation>校样设置(&amp;T)…</translation>
    </message>
    <message>
        <source>Proof sRGB %1 %2 %3</source>
        <translation>校样 sRGB %1 %2 %3</translation>
    </message>
    <message>
        <source>Proof L*a*b* %1 %2 %3</source>
        <translation>校样 L*a*b* %1 %2 %3</translation>
    </message>
    <message>
        <source>Layers 5–%1 are left out of the proof</source>
        <translation>图层 5–%1 不参与校样</translation>
    </message>
    <message>
        <source>Proof: %1, %2</source>
        <translation>校样：%1，%2</translation>
    </message>
    <message>
        <source>paper white</source>
        <translation>纸白</translation>
    </message>
    <message>
        <source>, black point compensation</source>
        <translation>，黑场补偿</translation>
    </message>
    <message>
        <source> (layers 5–%1 left out)</source>
        <translation>（图层 5–%1 不参与）</translation>
    </message>
    <message>
        <source>Proof colours</source>
        <translation>校样颜色</translation>
    </message>
    <message>
        <source>The proof stays off: %1</source>
        <translation>校样保持关闭：%1</translation>
    </message>
</context>
<context>
    <name>CompareSession</name>
    <message>
        <source>x %1 (%2, %3)</source>
        <translation>x %1 (%2, %3)</translation>
    </message>
    <message>
        <source>y %1 (%2, %3)</source>
        <translation>y %1 (%2, %3)</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>毫米</translation>
    </message>
    <message>
        <source>in</source>
        <translation>英寸</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>change</source>
        <translation>变化</translation>
    </message>
    <message>
        <source>same</source>
        <translation>相同</translation>
    </message>
    <message>
        <source>only in A</source>
        <translation>仅在 A 中</translation>
    </message>
    <message>
        <source>only in B</source>
        <translation>仅在 B 中</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>已变化</translation>
    </message>
    <message>
        <source>&lt;b&gt;A&lt;/b&gt;: %1</source>
        <translation>&lt;b&gt;A&lt;/b&gt;：%1</translation>
    </message>
    <message>
        <source>&lt;b&gt;B&lt;/b&gt;: %1</source>
        <translation>&lt;b&gt;B&lt;/b&gt;：%1</translation>
    </message>
    <message>
        <source>&lt;b&gt;Difference&lt;/b&gt; %1 only in A %2 only in B %3 changed</source>
        <translation>&lt;b&gt;差异&lt;/b&gt; %1 仅在 A 中 %2 仅在 B 中 %3 已变化</translation>
    </message>
    <message>
        <source>comparison failed: %1</source>
        <translation>比较失败：%1</translation>
    </message>
    <message>
        <source>comparing… %1 %</source>
        <translation>正在比较… %1 %</translation>
    </message>
    <message>
        <source>no dot changed</source>
        <translation>没有网点变化</translation>
    </message>
    <message>
        <source>%1 changed dots in %2 regions</source>
        <translation>%1 个网点变化，分布在 %2 个区域</translation>
    </message>
    <message>
        <source>region %1 of %2</source>
        <translation>第 %1 个区域，共 %2 个</translation>
    </message>
</context>
<context>
    <name>PlatesPanel</name>
    <message>
        <source>Marks:</source>
        <translation>标记：</translation>
    </message>
    <message>
        <source>Colour of the total-ink marks</source>
        <translation>总墨量标记的颜色</translation>
    </message>
    <message>
        <source>The visible plates cannot carry more than %1 %.</source>
        <translation>可见色版的墨量不会超过 %1 %。</translation>
    </message>
    <message>
        <source>Marks are faint just above %1 %, full at %2 %.</source>
        <translation>标记在略高于 %1 % 时较淡，在 %2 % 时最浓。</translation>
    </message>
    <message>
        <source>Layer %1 (extra ink)</source>
        <translation>图层 %1（专色）</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>青色</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>洋红</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黄色</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>黑色</translation>
    </message>
    <message>
        <source>Plates</source>
        <translation>色版</translation>
    </message>
    <message>
        <source>Show a plate alone in grey</source>
        <translation>单独显示的色版以灰度显示</translation>
    </message>
    <message>
        <source>Which ink layers 0 to 3 hold, in layer order</source>
        <translation>图层 0 至 3 依次对应的油墨</translation>
    </message>
    <message>
        <source>Ink order:</source>
        <translation>油墨顺序：</translation>
    </message>
    <message>
        <source>Total ink</source>
        <translation>总墨量</translation>
    </message>
    <message>
        <source>Mark total ink above the limit</source>
        <translation>标记超过上限的总墨量</translation>
    </message>
    <message>
        <source>Limit:</source>
        <translation>上限：</translation>
    </message>
    <message>
        <source>%1 × %1 dots</source>
        <translation>%1 × %1 点</translation>
    </message>
    <message>
        <source>Sampling window:</source>
        <translation>采样窗口：</translation>
    </message>
    <message>
        <source>Solo</source>
        <translation>单独</translation>
    </message>
    <message>
        <source>Show this plate alone</source>
        <translation>只显示此色版</translation>
    </message>
    <message>
        <source>Colour…</source>
        <translation>颜色…</translation>
    </message>
    <message>
        <source>%1 (layer %2)</source>
        <translation>%1（图层 %2）</translation>
    </message>
    <message>
        <source>Display colour of layer %1</source>
        <translation>图层 %1 的显示颜色</translation>
    </message>
</context>
<context>
    <name>SelectionPanel</name>
    <message>
        <source>Region: %1 x %2 dots at %3, %4</source>
        <translation>区域：%1 x %2 点，位于 %3, %4</translation>
    </message>
    <message>
        <source> (%1 x %2 mm)</source>
        <translation>（%1 x %2 毫米）</translation>
    </message>
    <message>
        <source>extra ink</source>
        <translation>专色</translation>
    </message>
    <message>
        <source>Layer %1 (%2): mean ink %3 %, inked dots %4 %</source>
        <translation>图层 %1（%2）：平均墨量 %3 %，着墨点 %4 %</translation>
    </message>
    <message>
        <source>%1: max %2 %, above %3 %: %4 % of dots (%5)</source>
        <translation>%1：最大 %2 %，超过 %3 % 的点：%4 %（%5）</translation>
    </message>
    <message>
        <source>Total ink (window %1 x %1)</source>
        <translation>总墨量（窗口 %1 x %1）</translation>
    </message>
    <message>
        <source>Total ink of layers 0-3</source>
        <translation>图层 0-3 的总墨量</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Save as JSON…</source>
        <translation>另存为 JSON…</translation>
    </message>
    <message>
        <source>Drag with Shift held (or with the selection tool) to measure a rectangle.</source>
        <translation>按住 Shift 拖动（或使用选区工具）以测量一个矩形区域。</translation>
    </message>
    <message>
        <source>Save the figures</source>
        <translation>保存统计数据</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>无法保存 %1：%2</translation>
    </message>
</context>
<context>
    <name>ProofDialog</name>
    <message>
        <source>Perceptual</source>
        <translation>可感知</translation>
    </message>
    <message>
        <source>Relative colorimetric</source>
        <translation>相对色度</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>饱和度</translation>
    </message>
    <message>
        <source>Absolute colorimetric</source>
        <translation>绝对色度</translation>
    </message>
    <message>
        <source>Proof settings</source>
        <translation>校样设置</translation>
    </message>
    <message>
        <source>Default (%1)</source>
        <translation>默认（%1）</translation>
    </message>
    <message>
        <source>Profile file:</source>
        <translation>特性文件：</translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation>浏览(&amp;B)…</translation>
    </message>
    <message>
        <source>&amp;Paper white (absolute colorimetric)</source>
        <translation>纸白（绝对色度）(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Black point compensation</source>
        <translation>黑场补偿(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Intent:</source>
        <translation>渲染意图(&amp;I)：</translation>
    </message>
    <message>
        <source>Output profile</source>
        <translation>输出特性文件</translation>
    </message>
    <message>
        <source>ICC profiles (*.icc *.icm);;All files (*)</source>
        <translation>ICC 特性文件 (*.icc *.icm);;所有文件 (*)</translation>
    </message>
</context>
</TS>
